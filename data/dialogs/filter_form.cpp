/*
 * Composes a filter expression from typed text, operator buttons and the bound grid's field names.
 * On Set it encodes the text to GB2312, test-compiles it against the grid's file, then rebuilds
 * the grid's index as one tag named "Filter" carrying that filter. An empty text closes the index
 * instead. One dialog is kept in FilterForm and rebound by each showFilterForm call. bind ties it
 * to the grid widget's destruction.
 */
#include "data/dialogs/filter_form.h"

#include "data/grid/cb_grid_core.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/confirming_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer, so it reads null once the dialog is deleted and the next showFilterForm builds a new
// one.
QPointer<TFilterForm> FilterForm;

namespace {

struct OperatorButton {
  const char* caption;
  const char* text;
};

// Logical operators and "<>" are padded with spaces so they stay apart from the words around them.
constexpr OperatorButton kOperators[12] = {
    {".AND.", " .AND. "}, {".OR.", " .OR. "}, {".NOT.", " .NOT. "}, {"==", "=="}, {"<>", " <> "}, {">", ">"},
    {"<", "<"},           {">=", ">="},       {"<=", "<="},         {"(", "("},   {")", ")"},     {"'", "'"},
};

}  // namespace

// Tags outside 1 to 12 give an empty text, so IndentClick then appends nothing.
const char* TFilterForm::operatorText(int tag) { return tag >= 1 && tag <= 12 ? kOperators[tag - 1].text : ""; }

TFilterForm::TFilterForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("设置筛选条件"));
  setModal(false);
  FilterEdit = new QLineEdit(this);
  FieldList = new QListWidget(this);
  auto* ops = new QGridLayout;
  for (int i = 0; i < 12; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kOperators[i].caption), this);
    b->setProperty("Tag", i + 1);
    // Keeps the operator buttons from becoming the default button, so Enter does not append an
    // operator.
    b->setAutoDefault(false);
    operatorButtons[static_cast<std::size_t>(i)] = b;
    // Two rows of six, in table order.
    ops->addWidget(b, i / 6, i % 6);
    connect(b, &QPushButton::clicked, this, [this, i] { IndentClick(i + 1); });
  }
  SetButton = new QPushButton(QString::fromUtf8("&O.设 置"), this);
  CLoseButton = new QPushButton(QString::fromUtf8("&C.关 闭"), this);
  ui::markConfirming(SetButton);
  connect(SetButton, &QPushButton::clicked, this, [this] {
    SetButtonClick();
    // The boxes it may have shown handed the activation elsewhere; the
    // operator goes on in this dialog.
    if (isVisible()) {
      raise();
      activateWindow();
    }
  });
  connect(CLoseButton, &QPushButton::clicked, this, [this] { CLoseButtonClick(); });
  connect(FieldList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { FieldListClick(FieldList->row(item)); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("过滤条件"), this));
  layout->addWidget(FilterEdit);
  layout->addLayout(ops);
  layout->addWidget(new QLabel(QString::fromUtf8("字段列表"), this));
  layout->addWidget(FieldList);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SetButton);
  buttons->addWidget(CLoseButton);
  layout->addLayout(buttons);
}

void TFilterForm::bind(CBGridCore* grid, QObject* gridObject, int mode) {
  // Drops the previous grid's hook, so that grid's destruction no longer closes a dialog now
  // working on another grid.
  if (gridGone_) disconnect(gridGone_);
  grid_ = grid;
  data_ = grid ? grid->dataFile : nullptr;
  mode_ = mode;
  gridObject_ = gridObject;
  if (gridObject) {
    // The dialog never works on a grid that is gone.
    gridGone_ = connect(gridObject, &QObject::destroyed, this, [this] {
      grid_ = nullptr;
      data_ = nullptr;
      hide();
      // Deleted later rather than at once, because this runs inside a signal.
      deleteLater();
    });
  }
  fillFieldList();
}

void TFilterForm::fillFieldList() {
  FieldList->clear();
  if (!grid_) return;
  // Grid columns count from 1; list row r shows column r+1, which FieldListClick relies on.
  for (int c = 1; c <= grid_->columnCount(); ++c) {
    const colInfo* col = grid_->column(c);
    // The list shows name and caption, but a click appends the field name alone.
    FieldList->addItem(text::decode(col->fieldName + "--" + col->caption));
  }
}

void TFilterForm::IndentClick(int tag) { FilterEdit->setText(FilterEdit->text() + QString::fromUtf8(operatorText(tag))); }

void TFilterForm::FieldListClick(int row) {
  if (!grid_) return;
  if (const colInfo* col = grid_->column(row + 1)) FilterEdit->setText(FilterEdit->text() + text::decode(col->fieldName));
}

bool TFilterForm::SetButtonClick() {
  if (!grid_ || !data_) return false;
  const QString typed = FilterEdit->text().trimmed();
  if (typed.isEmpty()) {
    // An empty text removes the filter by closing the index.
    grid_->indexClose();
    return true;
  }
  QString bad;
  std::optional<std::string> filter = text::encode(typed, &bad);
  if (!filter) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("过滤条件中有不能使用的字符: ") + bad);
    return false;
  }
  // A test compile against the grid's file; the expression engine reports
  // what is wrong with the text.
  Code4* code = d4code(data_);
  auto compiled = dbf::expressionEngine().compileFilter(*data_, *filter);
  // The engine may report failure through the error code alone, so both are checked. The code is
  // reset so the error does not linger into later calls.
  if (!compiled || (code && code->errorCode != 0)) {
    if (code) error4set(code, 0);
    return false;
  }
  // The test compile is dropped before the index is built.
  compiled.reset();
  const colInfo* first = grid_->column(1);
  if (!first) return false;
  // The tag is keyed on the first column's field.
  grid_->makeCDX({{"Filter", first->fieldName, *filter, 0, 0}});
  if (code && code->errorCode != 0) {
    error4set(code, 0);
    // If the build failed, the index is closed so the grid is left unfiltered.
    grid_->indexClose();
    return false;
  }
  // Tag 0 is the only tag just built.
  grid_->selectTag(0);
  return true;
}

void TFilterForm::CLoseButtonClick() { hide(); }

void showFilterForm(QWidget* owner, CBGridCore* grid, QObject* gridObject, int mode) {
  // An empty file gets no dialog.
  if (!grid || !grid->dataFile || d4recCount(grid->dataFile) == 0) {
    ui::errorBeep();
    return;
  }
  if (!FilterForm) FilterForm = new TFilterForm(owner);
  FilterForm->bind(grid, gridObject, mode);
  FilterForm->show();
  // Already open behind the form: brought forward and made active.
  FilterForm->raise();
  FilterForm->activateWindow();
}
