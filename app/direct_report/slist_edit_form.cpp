#include "app/direct_report/slist_edit_form.h"

#include "app/direct_report/code_lists.h"
#include "data/classify/ivar_construction.h"
#include "data/grid/cb_grid.h"
#include "data/system/typed_text.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// ---- The code box ----------------------------------------------------------

codeInput::codeInput(CodeLists& lists, int varIndex, char letter_, int codeLength_, QWidget* parent)
    : QLineEdit(parent), letter(letter_), codeLength(codeLength_), lists_(lists), varIndex_(varIndex) {
  ui::setLeaveStep(this, [this] { return leave(); });
  connect(this, &QLineEdit::textEdited, this, [this] { showsText_ = false; });
}

void codeInput::showText() {
  setText(text::decode(code.empty() ? std::string() : lists_.textOf(letter, code)));
  showsText_ = true;
}

void codeInput::enter() {
  // Only the code's text gives way to the code: a text the leave step
  // refused (the focus back after its message) stays for the operator to mend.
  if (code.empty() || !showsText_) return;
  setText(text::decode(code));
  showsText_ = false;
}

bool codeInput::leave() {
  // The box shows the stored code's text: it was left already (a button
  // used by its mnemonic leaves the focus in the box), nothing was typed.
  if (picking_ || showsText_) return true;
  if (text().size() > 200) return false;
  // The box shows the stored code itself while it has the focus (enter):
  // unchanged, the code stays the bytes it was; a typed character the file
  // cannot hold is refused and the box keeps its code.
  const std::optional<std::string> typed = typedCode();
  if (!typed) return false;
  code = text::trim(*typed);
  if (code.empty()) return true;
  if (static_cast<int>(code.size()) == codeLength && lists_.hasCodeBeginning(letter, code)) {
    showText();
    return true;
  }
  // The operator sees what the picker gave (a code, or none after Cancel)
  // before the box is left.
  picking_ = true;
  std::string chosen;
  code = lists_.pick(varIndex_, chosen) == 1 ? text::trim(chosen) : std::string();
  showText();
  picking_ = false;
  return false;
}

std::optional<std::string> codeInput::typedCode() const {
  return text() == text::decode(code) ? code : typedText(text());
}

void codeInput::pick() {
  if (picking_) return;
  const std::optional<std::string> typed = typedCode();
  if (!typed) return;
  code = text::trim(*typed);
  picking_ = true;
  std::string chosen;
  if (lists_.pick(varIndex_, chosen) == 1) {
    code = text::trim(chosen);
    setText(text::decode(code));
  }
  picking_ = false;
}

void codeInput::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (!picking_) enter();
}

void codeInput::mouseDoubleClickEvent(QMouseEvent*) { pick(); }

void codeInput::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return pick();
  QLineEdit::keyPressEvent(e);
}

// ---- The editor --------------------------------------------------------------

TSLISTEditForm::TSLISTEditForm(TCBGrid* listGrid, Data4* list, CodeLists& lists, QWidget* owner)
    : QDialog(owner), listGrid_(listGrid), list_(list), lists_(lists) {
  setWindowTitle(QStringLiteral("单位属性信息录入"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(680, 420);
  // Each name box keeps to its field's bytes once a unit is loaded.
  unitCode = new QLineEdit(this);
  ui::limitBytes(unitCode, 9);
  unitSNAME = new QLineEdit(this);
  ui::limitBytes(unitSNAME, 30);
  unitMNAME = new QLineEdit(this);
  ui::limitBytes(unitMNAME, 40);
  auto* names = new QFormLayout;
  names->addRow(QStringLiteral("单位代码"), unitCode);
  names->addRow(QStringLiteral("单位简称"), unitSNAME);
  names->addRow(QStringLiteral("单位全称"), unitMNAME);

  ScrollBox = new QScrollArea(this);
  boxes = new QWidget;
  ScrollBox->setWidget(boxes);

  TopButton = new QPushButton(QStringLiteral("&H.最前单位"), this);
  PrevButton = new QPushButton(QStringLiteral("&P.前一单位"), this);
  NextButton = new QPushButton(QStringLiteral("&N.下一单位"), this);
  BottomButton = new QPushButton(QStringLiteral("&T.最后单位"), this);
  CloseButton = new QPushButton(QStringLiteral("&X.确 定"), this);
  SpeedButton1 = new QPushButton(QStringLiteral("&C.取 消"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {TopButton, PrevButton, NextButton, BottomButton}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  buttons->addWidget(SpeedButton1);
  for (QPushButton* b : {TopButton, PrevButton, NextButton, BottomButton, CloseButton, SpeedButton1})
    b->setAutoDefault(false);

  auto* form = new QVBoxLayout(this);
  form->addLayout(names);
  form->addWidget(ScrollBox, 1);
  form->addLayout(buttons);

  connect(TopButton, &QPushButton::clicked, this, &TSLISTEditForm::TopButtonClick);
  connect(PrevButton, &QPushButton::clicked, this, &TSLISTEditForm::PrevButtonClick);
  connect(NextButton, &QPushButton::clicked, this, &TSLISTEditForm::NextButtonClick);
  connect(BottomButton, &QPushButton::clicked, this, &TSLISTEditForm::BottomButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TSLISTEditForm::CloseButtonClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TSLISTEditForm::SpeedButton1Click);
  // Cancelling stores nothing: the editor closes without asking its boxes.
  ui::setCloseAlwaysAllowed(this, SpeedButton1);
}

void TSLISTEditForm::prepare(bool hideNavigation, bool readOnlyNames) {
  for (QPushButton* b : {TopButton, PrevButton, NextButton, BottomButton}) b->setVisible(!hideNavigation);
  for (QLineEdit* e : {unitCode, unitSNAME, unitMNAME}) e->setEnabled(!readOnlyNames);
  // Eight variables to a column, columns 300 pixels apart, rows 30 apart.
  const IVARConstruction& vars = classVariables();
  int right = 0, bottom = 0;
  for (int i = 0; i < vars.itemCount(); ++i) {
    const int x = 300 * (i / 8), y = 10 + 30 * (i % 8);
    auto* label = new QLabel(text::decode(vars.itemNames()[static_cast<std::size_t>(i)]), boxes);
    label->move(x, y + 2);
    auto* box = new codeInput(lists_, i, vars.items[static_cast<std::size_t>(i)].letter,
                              vars.items[static_cast<std::size_t>(i)].codeLength, boxes);
    box->setGeometry(x + 140, y + 2, 150, 24);
    labels.push_back(label);
    inputs.push_back(box);
    right = std::max(right, x + 300);
    bottom = std::max(bottom, y + 32);
  }
  boxes->resize(right, bottom);
  loadRecord();
}

void TSLISTEditForm::loadRecord() {
  QLineEdit* names[] = {unitCode, unitSNAME, unitMNAME};
  for (int j = 1; j <= 3; ++j) {
    Field4* field = j <= d4numFields(list_) ? d4fieldJ(list_, j) : nullptr;
    const std::string stored = field ? field->str() : std::string();
    if (field) ui::limitBytes(names[j - 1], static_cast<std::size_t>(field->len()));
    showStored(names[j - 1], stored, text::trim(stored));
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const int j = static_cast<int>(i) + 4;
    inputs[i]->code = j <= d4numFields(list_) ? text::trim(d4fieldJ(list_, j)->str()) : std::string();
    inputs[i]->showText();
  }
}

bool TSLISTEditForm::saveRecord() {
  // A box left by a key that moves no focus has its code taken first.
  if (!ui::leaveFocusedField(this)) return false;
  if (d4recNo(list_) < 1 || d4recNo(list_) > d4recCount(list_)) return true;
  // The names go back as the bytes they were unless they were changed; a
  // changed name with a character the file cannot hold is refused, and then
  // nothing of the unit is written.
  const QLineEdit* names[] = {unitCode, unitSNAME, unitMNAME};
  std::optional<std::string> texts[3];
  for (int j = 1; j <= 3 && j <= d4numFields(list_); ++j)
    if (!(texts[j - 1] = boxText(names[j - 1]))) return false;
  for (int j = 1; j <= 3 && j <= d4numFields(list_); ++j) d4fieldJ(list_, j)->assign(*texts[j - 1]);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const int j = static_cast<int>(i) + 4;
    if (j <= d4numFields(list_)) d4fieldJ(list_, j)->assign(inputs[i]->code);
  }
  d4flush(list_);
  return true;
}

void TSLISTEditForm::moveTo(bool atEdge, int (*move)(Data4*)) {
  if (atEdge) return ui::errorBeep();
  if (!saveRecord()) return;
  move(list_);
  loadRecord();
}

void TSLISTEditForm::TopButtonClick() { moveTo(d4recNo(list_) <= 1, d4top); }
void TSLISTEditForm::PrevButtonClick() {
  moveTo(d4recNo(list_) <= 1, [](Data4* d) { return d4skip(d, -1); });
}
void TSLISTEditForm::NextButtonClick() {
  moveTo(d4recNo(list_) >= d4recCount(list_), [](Data4* d) { return d4skip(d, 1); });
}
void TSLISTEditForm::BottomButtonClick() { moveTo(d4recNo(list_) >= d4recCount(list_), d4bottom); }

void TSLISTEditForm::CloseButtonClick() {
  if (saveRecord()) accept();
}

void TSLISTEditForm::SpeedButton1Click() { reject(); }

void runSLISTEdit(TCBGrid* listGrid, CodeLists& lists, bool hideNavigation, bool readOnlyNames) {
  Data4* list = listGrid ? listGrid->dataFile : nullptr;
  if (!list || d4recCount(list) <= 0) return;
  listGrid->setRecNo();
  {
    TSLISTEditForm form(listGrid, list, lists, QApplication::activeWindow());
    form.prepare(hideNavigation, readOnlyNames);
    form.exec();
  }
  // The list has no index: a record's number is its row.
  const long at = d4recNo(list);
  listGrid->top();
  if (at > 1) listGrid->CBGridCore::MoveBy(at - 1);
  listGrid->Adjust();
}
