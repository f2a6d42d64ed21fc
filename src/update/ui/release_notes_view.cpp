/*
 * Holds one label in a scroll area whose height follows the text up to a maximum, and takes text
 * and colours anew with each show().
 */
#include "update/ui/release_notes_view.h"

#include <QLabel>

namespace norvale {

ReleaseNotesView::ReleaseNotesView(int maxHeight, int contentWidth, QWidget *parent)
    : QScrollArea(parent), label_(new QLabel), maxHeight_(maxHeight), contentWidth_(contentWidth) {
  setObjectName(QStringLiteral("update-notes"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(label_);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
}

void ReleaseNotesView::show(const QString &notes, const UpdatePalette &palette) {
  styleUpdateLabel(label_, palette.secondaryText, updateFont());
  label_->setText(notes);
  setAccessibleName(notes);
  // The label must already have its font, wrapping and text, or the measured height is wrong. With
  // a maximum of 140, text 90 high gives 90; text 300 high gives 140.
  setFixedHeight(qMin(maxHeight_, label_->heightForWidth(contentWidth_)));
  QScrollArea::show();
}

} // namespace norvale
