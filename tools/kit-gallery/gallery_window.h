#pragma once

#include <QWidget>

namespace norvale {

class MorvelApp;

// Builds the gallery: every kit piece in its states, in one MorvelApp.
MorvelApp *buildKitGallery();

// Opens the gallery's sample sheet or menu over `app` (for screenshots of the layers).
void openGallerySheet(MorvelApp *app);
void openGalleryMenu(MorvelApp *app);

} // namespace norvale
