#pragma once
// Small pieces the analysis-table forms are built from.
#include <QString>

class QPushButton;
class QWidget;

namespace quelvora {

// A button with a caption (UTF-8) and an object name.
QPushButton* namedButton(const char* caption, const char* name, QWidget* parent);
// An empty panel with a margin-less layout that a grid is put into.
QWidget* gridPanel(const char* name, QWidget* parent);

}  // namespace quelvora
