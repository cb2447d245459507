#pragma once
// Qt's own texts (the buttons and labels of its file, font, colour and print
// dialogs, the standard buttons of its boxes) in the operator's language,
// Chinese, from the translations installed with Qt.
namespace ui {

// Loads Qt's Chinese translation into the application (needs the
// application object); false when the installation has none. Loading again
// changes nothing.
bool installQtTranslation();

}  // namespace ui
