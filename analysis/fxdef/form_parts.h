#pragma once
// Small pieces the analysis-table forms are built from.
#include <QString>

#include <initializer_list>

class QButtonGroup;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace quelvora {

// A button with a caption (UTF-8) and an object name.
QPushButton* namedButton(const char* caption, const char* name, QWidget* parent);
// An empty panel with a margin-less layout that a grid is put into.
QWidget* gridPanel(const char* name, QWidget* parent);
// A line of a caption (UTF-8) and the spin box it names (its buddy).
QHBoxLayout* labelledSpin(const char* caption, QSpinBox* spin, QWidget* parent);
// A dialog's bottom line: the button at the right.
QHBoxLayout* buttonAtRight(QPushButton* button);
// The list forms' arrangement: the group holds the list's panel with the
// buttons stacked at its right; the close button sits below, at the right.
void layoutListForm(QDialog* form, QGroupBox* group, QWidget* panel, std::initializer_list<QPushButton*> buttons,
                    QPushButton* closeButton);
// The group box "codeSort" of the data settings: the three sort modes (by
// unit code, by unit name, the unit register's own order) in group, their
// ids 0 to 2, the register's order checked.
QGroupBox* sortModeBox(const QString& caption, QWidget* parent, QButtonGroup*& group, QRadioButton* (&items)[3]);

}  // namespace quelvora
