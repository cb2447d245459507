#pragma once
// "设置筛选条件": a modeless dialog in which the operator composes a filter
// expression for a record grid from operator buttons and the grid's field
// list. Its OK button installs the expression as the filter of a one-tag
// index ("Filter") on the grid; an empty expression removes the filter.
// One dialog is kept and rebound to whichever grid opens it; it goes away
// with the grid it works on.
#include <QDialog>
#include <QPointer>
#include <array>

class CBGridCore;
class Data4;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFilterForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFilterForm(QWidget* owner);

  // Binds the dialog to a grid; gridObject is the object whose destruction
  // ends the grid's life (the grid widget).
  void bind(CBGridCore* grid, QObject* gridObject, int mode);
  CBGridCore* grid() const { return grid_; }

  QLineEdit* FilterEdit = nullptr;
  QListWidget* FieldList = nullptr;
  std::array<QPushButton*, 12> operatorButtons{};
  QPushButton* SetButton = nullptr;
  QPushButton* CLoseButton = nullptr;

  // The text each operator button (Tag 1 to 12) appends.
  static const char* operatorText(int tag);
  void IndentClick(int tag);
  void FieldListClick(int row);
  // Installs the filter. False when nothing was installed (a text that does
  // not compile, or one with a character GB2312 cannot hold).
  bool SetButtonClick();
  void CLoseButtonClick();

 private:
  void fillFieldList();
  CBGridCore* grid_ = nullptr;
  QPointer<QObject> gridObject_;
  QMetaObject::Connection gridGone_;
  Data4* data_ = nullptr;
  int mode_ = 0;
};

// The one kept dialog (cleared when it is destroyed).
extern QPointer<TFilterForm> FilterForm;

// Shows the dialog for the grid (beeps and does nothing when the grid's file
// has no records). Callers pass mode 0.
void showFilterForm(QWidget* owner, CBGridCore* grid, QObject* gridObject, int mode);
