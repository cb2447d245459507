#pragma once
// The list part the package and receive windows share: a titled group with
// a panel for a record grid above the radio pair "all" / "the marked ones"
// (the first one chosen), and a grid shown read-only over a list file.
#include <QString>

#include <memory>

class Code4;
class Data4;
class QGroupBox;
class QRadioButton;
class QWidget;
class TCBGrid;

namespace package {

struct ListGroup {
  QGroupBox* group = nullptr;
  QWidget* panel = nullptr;
  QRadioButton* all = nullptr;
  QRadioButton* chosen = nullptr;
};

ListGroup makeListGroup(QWidget* parent, const QString& title, const QString& allText, const QString& chosenText);

// A new grid on the panel over the list, every column locked.
TCBGrid* showLockedList(QWidget* panel, Data4* list);
// Frees the grid before the list file it shows, then closes the file.
void closeList(TCBGrid*& grid, Data4*& list);

// A window's own database settings: no automatic index opening, files it
// creates replace existing ones, a failed open is told by its caller.
std::unique_ptr<Code4> windowSettings();

}  // namespace package
