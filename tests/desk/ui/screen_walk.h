#pragma once

// What a person sees of a screen's words: every text a kit control shows, read from the controls
// themselves, with the checks that the walks of the pseudo-locale and of large text apply to each
// screen: every text is translated (no plain English letters outside the pseudo form, apart from
// the test's own data), a text that wraps has the height of all its lines, a one-line text is
// shown whole or cut with "…" and whole in its tool tip, a control is as wide as its words, no
// text is cut off by what holds it, and no two texts lie on top of each other.

#include "desk/ui/pseudo_translator.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_two_line_cell.h"
#include "label_lines.h"
#include "screen_tour.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <algorithm>

namespace norvale::test {

struct WalkChecks {
  bool translated = true;
  // Texts that come from the test's data (names, subjects, dates as formatted), not from the app.
  QStringList data;
};

class ScreenWalk {
public:
  ScreenWalk(QWidget *root, WalkChecks checks) : root_(root), checks_(std::move(checks)) {
    // The longest first, so that a name inside a longer one does not leave its rest behind.
    std::sort(checks_.data.begin(), checks_.data.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
  }

  // Every fault found below `root`, one line each, named by the widget's key.
  QStringList problems() {
    problems_.clear();
    QList<QWidget *> texts;
    for (QWidget *widget : root_->findChildren<QWidget *>()) {
      if (!widget->isVisible() || !widget->isVisibleTo(root_) || widget->width() <= 0 ||
          widget->height() <= 0)
        continue;
      if (checkWidget(widget))
        texts << widget;
      if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget)) {
        expectTranslated(widget, face->text(QAccessible::Name));
        expectTranslated(widget, face->text(QAccessible::Description));
      }
    }
    expectNoOverlap(texts);
    return problems_;
  }

  // `text` with the pseudo forms and the test's data taken out: what is left is English that
  // escaped translation when it holds two Latin letters in a row.
  QString untranslatedPart(QString text) const {
    static const QRegularExpression pseudoForm(QStringLiteral("\\[[^\\[\\]]*?( ·+\\]|…$)"));
    for (const QString &datum : checks_.data)
      text.replace(datum, QStringLiteral(" "));
    text.remove(pseudoForm);
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    return latin.match(text).hasMatch() ? text.simplified() : QString();
  }

private:
  QString nameOf(const QWidget *widget) const {
    QString key = widget->objectName();
    for (const QWidget *up = widget->parentWidget(); key.isEmpty() && up && up != root_;
         up = up->parentWidget())
      key = up->objectName().isEmpty() ? QString()
                                       : up->objectName() + QStringLiteral(" > ") +
                                             QString::fromLatin1(widget->metaObject()->className());
    return key.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : key;
  }

  void fault(const QWidget *widget, const QString &what) {
    problems_ << nameOf(widget) + QStringLiteral(": ") + what;
  }

  void expectTranslated(const QWidget *widget, const QString &text) {
    if (!checks_.translated || text.isEmpty())
      return;
    const QString left = untranslatedPart(text);
    if (!left.isEmpty())
      fault(widget, QStringLiteral("not translated: \"%1\"").arg(text));
  }

  // Whether `widget` lies in a place that scrolls: there, being cut by the viewport is expected.
  bool scrolls(const QWidget *widget) const {
    for (const QWidget *up = widget->parentWidget(); up && up != root_; up = up->parentWidget())
      if (qobject_cast<const QAbstractScrollArea *>(up))
        return true;
    return false;
  }

  void expectUncovered(QWidget *widget) {
    if (scrolls(widget))
      return;
    // What the widgets above it let show of it: a parent too small for its child cuts its text
    // without any "…".
    QRect shown = widget->rect();
    QPoint offset;
    for (const QWidget *child = widget, *up = widget->parentWidget(); up && child != root_;
         child = up, up = up->parentWidget()) {
      offset += child->pos();
      shown &= up->rect().translated(-offset);
    }
    if (shown != widget->rect())
      fault(widget, QStringLiteral("cut off by what holds it (%1 of %2 px high, %3 of %4 px wide shown)")
                        .arg(shown.height())
                        .arg(widget->height())
                        .arg(shown.width())
                        .arg(widget->width()));
  }

  // What the tool tip shows after the pointer rests on `widget`, as plain text.
  static QString toolTipOf(QWidget *widget) {
    QToolTip::hideText();
    const QPoint pos = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    help.setAccepted(false);
    QCoreApplication::sendEvent(widget, &help);
    if (!QToolTip::isVisible())
      return {};
    QString tip = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    QToolTip::hideText();
    return tip.replace(QChar::LineSeparator, u'\n');
  }

  void expectWholeOrCut(QWidget *widget, const QString &whole, const QString &shown) {
    if (shown == whole)
      return;
    if (!shown.endsWith(QChar(0x2026)))
      fault(widget, QStringLiteral("\"%1\" shown as \"%2\"").arg(whole, shown));
    else if (toolTipOf(widget) != whole)
      fault(widget, QStringLiteral("\"%1\" cut without its tool tip").arg(whole));
  }

  void expectWide(QWidget *widget, const QString &text) {
    if (widget->width() < widget->minimumSizeHint().width())
      fault(widget, QStringLiteral("\"%1\" needs %2 px, has %3")
                        .arg(text)
                        .arg(widget->minimumSizeHint().width())
                        .arg(widget->width()));
  }

  // Checks one control; true when it shows text of its own.
  bool checkWidget(QWidget *widget) {
    if (auto *label = qobject_cast<MorvelLabel *>(widget)) {
      if (label->text().isEmpty())
        return false;
      expectTranslated(label, label->text());
      if (label->wraps()) {
        const int needed = int(linesNeeded(label) * label->textStyle().lineHeightPx());
        if (label->height() < needed)
          fault(label, QStringLiteral("\"%1\" needs %2 px of height, has %3")
                           .arg(label->text())
                           .arg(needed)
                           .arg(label->height()));
      } else {
        expectWholeOrCut(label, label->text(), label->shownText());
        // A row that does not grow with its text cuts the line's top or foot, without any "…".
        if (label->height() < int(label->textStyle().lineHeightPx()))
          fault(label, QStringLiteral("\"%1\" needs %2 px of height, has %3")
                           .arg(label->text())
                           .arg(int(label->textStyle().lineHeightPx()))
                           .arg(label->height()));
      }
      expectUncovered(label);
      return true;
    }
    if (auto *button = qobject_cast<MorvelButton *>(widget)) {
      if (button->label().isEmpty())
        return false;
      expectTranslated(button, button->label());
      expectWide(button, button->label());
      expectUncovered(button);
      return true;
    }
    if (auto *badge = qobject_cast<MorvelBadge *>(widget)) {
      expectTranslated(badge, badge->label());
      expectWholeOrCut(badge, badge->label(), badge->shownText());
      expectUncovered(badge);
      return true;
    }
    if (auto *select = qobject_cast<MorvelSelectBase *>(widget)) {
      expectTranslated(select, select->shownText());
      expectTranslated(select, select->placeholder());
      expectWholeOrCut(select, select->shownText(), select->paintedText());
      expectUncovered(select);
      return true;
    }
    if (auto *field = qobject_cast<MorvelTextField *>(widget)) {
      expectTranslated(field, field->placeholder());
      expectUncovered(field);
      return false;
    }
    if (auto *segmented = qobject_cast<MorvelSegmentedBase *>(widget)) {
      for (const QString &label : segmented->labels())
        expectTranslated(segmented, label);
      expectWide(segmented, segmented->labels().join(u'|'));
      expectUncovered(segmented);
      return true;
    }
    if (auto *cell = qobject_cast<MorvelTwoLineCell *>(widget)) {
      expectTranslated(cell, cell->first());
      expectTranslated(cell, cell->second());
      return false;
    }
    return false;
  }

  // Two texts on top of each other: neither reads. Texts inside one another (a label in a banner)
  // are one piece.
  void expectNoOverlap(const QList<QWidget *> &texts) {
    for (qsizetype i = 0; i < texts.size(); ++i) {
      const QRect a(texts[i]->mapTo(root_, QPoint()), texts[i]->size());
      for (qsizetype j = i + 1; j < texts.size(); ++j) {
        if (texts[i]->isAncestorOf(texts[j]) || texts[j]->isAncestorOf(texts[i]))
          continue;
        const QRect b(texts[j]->mapTo(root_, QPoint()), texts[j]->size());
        if (a.intersects(b) && !scrolls(texts[i]) && !scrolls(texts[j]))
          problems_ << nameOf(texts[i]) + QStringLiteral(" and ") + nameOf(texts[j]) +
                           QStringLiteral(" overlap");
      }
    }
  }

  QWidget *root_;
  WalkChecks checks_;
  QStringList problems_;
};

// The walks' one start: in the given appearance, tours every screen and sheet at the smallest
// window and walks each with `checks`; `alsoLook` sees each screen too. Every fault found, once,
// named by its screen.
inline QStringList walkTheTour(MorvelBrightness brightness, const WalkChecks &checks,
                               const ScreenTour::Visit &alsoLook = {}) {
  MorvelTheme::instance().setBrightnessOverride(brightness);
  QStringList problems;
  ScreenTour([&](const QString &name, QWidget *root) {
    if (root->window()->size() != kSmallestWindow)
      problems << name + QStringLiteral(": shown at %1×%2, not at the smallest window")
                             .arg(root->window()->width())
                             .arg(root->window()->height());
    for (const QString &problem : ScreenWalk(root, checks).problems())
      problems << name + QStringLiteral(": ") + problem;
    if (alsoLook)
      alsoLook(name, root);
  }).run();
  MorvelTheme::instance().setBrightnessOverride(std::nullopt);
  problems.removeDuplicates();
  return problems;
}

} // namespace norvale::test
