#pragma once
// The modal dialog "定位": find a record of a record grid by code, by name
// or by record number. The grid keeps the kind and text of the search, so
// the dialog reopens with the last search and F4 on the grid finds the next
// match.
#include <QDialog>
#include <string>

class CBGridCore;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TLocateForm : public QDialog {
  Q_OBJECT

 public:
  // lastText and lastKind: the grid's last search (kind 1 code, 2 name, 3 record number).
  TLocateForm(QWidget* parent, const std::string& lastText, int lastKind);

  // The choice made: kind 1 to 3 and the text (GB2312) of its box.
  int chosenKind() const { return kind_; }
  const std::string& chosenText() const { return text_; }
  int accepted_ = 0;

  QButtonGroup* ChoiceRadio = nullptr;
  QRadioButton* codeChoice = nullptr;
  QRadioButton* nameChoice = nullptr;
  QRadioButton* recordChoice = nullptr;
  QLineEdit* codeInput = nullptr;
  QLineEdit* nameInput = nullptr;
  QLineEdit* recordInput = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QLabel* hint = nullptr;

  int ItemIndex() const;
  void setItemIndex(int index);

  void FormShow();
  void ChoiceRadioClick();
  void OKButtonClick();
  void CancelButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showLast();
  bool storeChoice();
  std::string lastText_;
  int lastKind_ = 0;
  int kind_ = 0;
  std::string text_;
};

// Shows the dialog for the grid; when the operator accepts, searches from
// the grid's first record (the first record itself included) and returns 1.
// 0 without a dialog when the grid's file has no records, and on Cancel.
int locateRecord(CBGridCore& grid, QWidget* parent = nullptr);
