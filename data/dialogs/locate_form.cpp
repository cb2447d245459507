/*
 * A modal dialog chooses a search kind (code, name or record number) with one box for each kind.
 * It opens with the grid's last search. OK encodes the chosen box to GB2312, cut to 255 bytes.
 * locateRecord stores the kind and text on the grid, then searches from the first record. F4
 * reuses the stored search.
 */
#include "data/dialogs/locate_form.h"

#include "data/grid/cb_grid_core.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The search text holds at most this many bytes.
constexpr std::size_t kSearchBytes = 255;

}  // namespace

TLocateForm::TLocateForm(QWidget* parent, const std::string& lastText, int lastKind)
    : QDialog(parent), lastText_(lastText), lastKind_(lastKind) {
  setWindowTitle(QString::fromUtf8("定位"));
  setModal(true);

  auto* box = new QGroupBox(this);
  auto* grid = new QGridLayout(box);
  ChoiceRadio = new QButtonGroup(this);
  codeChoice = new QRadioButton(QString::fromUtf8("编  码"), box);
  nameChoice = new QRadioButton(QString::fromUtf8("名  称"), box);
  recordChoice = new QRadioButton(QString::fromUtf8("记录号"), box);
  // Button ids 0 to 2 are the box indexes; the stored kind is the id plus 1.
  ChoiceRadio->addButton(codeChoice, 0);
  ChoiceRadio->addButton(nameChoice, 1);
  ChoiceRadio->addButton(recordChoice, 2);
  codeInput = new QLineEdit(box);
  nameInput = new QLineEdit(box);
  recordInput = new QLineEdit(box);
  codeInput->setObjectName("codeInput");
  nameInput->setObjectName("nameInput");
  recordInput->setObjectName("recordInput");
  // Only the record number box is filtered.
  recordInput->installEventFilter(this);
  grid->addWidget(codeChoice, 0, 0);
  grid->addWidget(codeInput, 0, 1);
  grid->addWidget(nameChoice, 1, 0);
  grid->addWidget(nameInput, 1, 1);
  grid->addWidget(recordChoice, 2, 0);
  grid->addWidget(recordInput, 2, 1);

  hint = new QLabel(QString::fromUtf8("退出后若要查询下一条,请按F4功能键"), this);
  OKButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  CancelButton = new QPushButton(QString::fromUtf8("&C.取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addWidget(hint);
  layout->addLayout(buttons);

  connect(ChoiceRadio, &QButtonGroup::idClicked, this, [this](int) { ChoiceRadioClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  showLast();
}

// With nothing checked, checkedId is -1; 0 is used instead so the box arrays are never indexed at
// -1.
int TLocateForm::ItemIndex() const { return ChoiceRadio->checkedId() < 0 ? 0 : ChoiceRadio->checkedId(); }

void TLocateForm::setItemIndex(int index) {
  if (QAbstractButton* b = ChoiceRadio->button(index)) b->setChecked(true);
}

void TLocateForm::showLast() {
  // Code is the default choice; a last kind outside 1 to 3, such as 0, leaves every box empty.
  setItemIndex(0);
  const QString last = text::decode(lastText_);
  switch (lastKind_) {
    case 1: codeInput->setText(last); break;
    case 2:
      nameInput->setText(last);
      setItemIndex(1);
      break;
    case 3:
      recordInput->setText(last);
      setItemIndex(2);
      break;
    default: break;
  }
}

void TLocateForm::FormShow() {
  QLineEdit* boxes[] = {codeInput, nameInput, recordInput};
  boxes[ItemIndex()]->setFocus();
}

void TLocateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base show so the focus lands on a visible box.
  FormShow();
}

void TLocateForm::ChoiceRadioClick() {
  const int item = ItemIndex();
  QLineEdit* boxes[] = {codeInput, nameInput, recordInput};
  // Only the chosen box keeps text, so a stale text cannot travel with another kind.
  for (int i = 0; i < 3; ++i)
    if (i != item) boxes[i]->clear();
  boxes[item]->setFocus();
}

bool TLocateForm::eventFilter(QObject* watched, QEvent* event) {
  // The record number box takes digits and Backspace; other characters are
  // dropped silently (navigation and editing keys pass).
  if (watched == recordInput && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    // Swallowed when the key has printable text that is not one ASCII digit. "a" is dropped, "5"
    // passes, and a full-width digit is dropped by the < 128 test. Backspace's text is below 32,
    // so it passes.
    if (!t.isEmpty() && t[0] >= QChar(32) && !(t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool TLocateForm::storeChoice() {
  const int item = ItemIndex();
  QLineEdit* boxes[] = {codeInput, nameInput, recordInput};
  QString bad;
  std::optional<std::string> gb = text::encode(boxes[item]->text(), &bad);
  if (!gb) {
    // A character with no GB2312 form can match nothing in the files.
    ui::errorBeep();
    showInfo(QString::fromUtf8("查询内容中有不能使用的字符: ") + bad);
    return false;
  }
  kind_ = item + 1;
  // A longer text is cut to kSearchBytes.
  text_ = text::cut(*gb, kSearchBytes);
  return true;
}

void TLocateForm::OKButtonClick() {
  if (!storeChoice()) return;
  // locateRecord reads this after exec returns. A title-bar close leaves it 0, like Cancel.
  accepted_ = 1;
  accept();
}

void TLocateForm::CancelButtonClick() {
  accepted_ = 0;
  reject();
}

int locateRecord(CBGridCore& grid, QWidget* parent) {
  if (!grid.dataFile || d4recCount(grid.dataFile) == 0) return 0;
  // Seeded with the grid's stored search, so the last text and kind reappear.
  TLocateForm form(parent, grid.searchText, grid.searchMode);
  form.exec();
  if (!form.accepted_) return 0;
  // Stored on the grid before searching, so a later F4 repeats this search.
  grid.searchMode = form.chosenKind();
  grid.searchText = form.chosenText();
  // Moving to the top first makes the search start there and not at the current record.
  grid.top();
  grid.search(true);
  return 1;
}
