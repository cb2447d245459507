#pragma once
// The one-unit editor "单位属性信息录入" over the direct-report unit list: the
// unit's code and names and one code box per classification variable, with
// navigation over the units. A code box shows the text of its code and,
// while it has the focus, the code itself; a code that is not a full code
// of the variable opens the code picker.
#include <QDialog>
#include <QLineEdit>

#include <optional>
#include <string>
#include <vector>

class CodeLists;
class Data4;
class QLabel;
class QPushButton;
class QScrollArea;
class TCBGrid;

class codeInput : public QLineEdit {
  Q_OBJECT

 public:
  codeInput(CodeLists& lists, int varIndex, char letter, int codeLength, QWidget* parent);

  // The stored code (GB2312; empty: the unit has no code for the variable).
  std::string code;
  char letter;
  int codeLength;

  void showText();
  void enter();
  // The box's leave step: false keeps the focus in the box (a text too long,
  // a character the file cannot hold, or the picker was shown, whatever it
  // returned).
  bool leave();
  void pick();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The code the box holds: the stored one while the box shows it, else the
  // text typed (nullopt after telling the operator of a character the file
  // cannot hold).
  std::optional<std::string> typedCode() const;
  CodeLists& lists_;
  int varIndex_;
  bool picking_ = false;
  bool showsText_ = false;  // the text shown is the stored code's text, not a code
};

class TSLISTEditForm : public QDialog {
  Q_OBJECT

 public:
  TSLISTEditForm(TCBGrid* listGrid, Data4* list, CodeLists& lists, QWidget* owner = nullptr);
  void prepare(bool hideNavigation, bool readOnlyNames);
  void loadRecord();
  // Leaves the box being typed in, then saves; false when the box kept the
  // focus, or a changed name holds a character the file cannot hold, and
  // nothing was saved.
  bool saveRecord();

  QLineEdit* unitCode = nullptr;
  QLineEdit* unitSNAME = nullptr;
  QLineEdit* unitMNAME = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QWidget* boxes = nullptr;  // the scroll box's content
  std::vector<QLabel*> labels;
  std::vector<codeInput*> inputs;
  QPushButton* TopButton = nullptr;
  QPushButton* PrevButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* BottomButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* SpeedButton1 = nullptr;

 public slots:
  void TopButtonClick();
  void PrevButtonClick();
  void NextButtonClick();
  void BottomButtonClick();
  void CloseButtonClick();
  void SpeedButton1Click();

 private:
  // Saves, moves (a beep where there is nowhere to go) and loads.
  void moveTo(bool atEdge, int (*move)(Data4*));
  TCBGrid* listGrid_;
  Data4* list_;
  CodeLists& lists_;
};

// The editor over the list's current unit; the list grid follows the
// unit shown last. Nothing when the list is empty.
void runSLISTEdit(TCBGrid* listGrid, CodeLists& lists, bool hideNavigation, bool readOnlyNames);
