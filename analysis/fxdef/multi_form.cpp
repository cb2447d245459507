/*
 * Lets the operator mark cells of the column editor's current source table and turns each marked
 * cell into a column item. PrepareMulti builds a scratch BL.DBF with one character field per table
 * column and one blank record per row. It then shows the file in a non-editable grid titled with
 * the table's column and row names. Double clicks and the four buttons write or blank the marks.
 * OK calls BuildItems, which appends one item to the column item file per marked cell and removes
 * the record that was current there.
 */
#include "analysis/fxdef/multi_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxitem_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/process_values.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvora {

TMultiForm::TMultiForm(TFXItemForm& editor, TCBGrid* itemGrid, QWidget* parent)
    : QDialog(parent), editor_(editor), itemGrid_(itemGrid), col_(FXBLForm ? FXBLForm->items() : nullptr) {
  setWindowTitle(QStringLiteral("批量定义分析表宾栏"));
  resize(820, 480);
  Panel1 = gridPanel("Panel1", this);
  Panel1->installEventFilter(this);
  auto button = [this](const char* caption, const char* name) { return namedButton(caption, name, this); };
  ColButton = button("&C.选择整列", "ColButton");
  RowButton = button("&R.选择整行", "RowButton");
  CColButton = button("&D.清除整列", "CColButton");
  CRowButton = button("&R.清除整行", "CRowButton");
  OKButton = button("&O.确定", "OKButton");
  CancelButton = button("&C.取消", "CancelButton");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ColButton, RowButton, CColButton, CRowButton}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Panel1, 1);
  main->addLayout(buttons);
  connect(ColButton, &QPushButton::clicked, this, [this] { MarkColumn(false); });
  connect(CColButton, &QPushButton::clicked, this, [this] { MarkColumn(true); });
  connect(RowButton, &QPushButton::clicked, this, [this] { MarkRow(false); });
  connect(CRowButton, &QPushButton::clicked, this, [this] { MarkRow(true); });
  connect(OKButton, &QPushButton::clicked, this, &TMultiForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TMultiForm::CancelButtonClick);
  // The table is copied, so later changes in the editor do not reach this dialog; with no current
  // table, table_ stays default and PrepareMulti normally fails on zero columns.
  if (const SourceTable* t = editor.currentTable()) table_ = *t;
}

TMultiForm::~TMultiForm() {
  delete grid;
  grid = nullptr;
  code4close(&code4_);
}

int TMultiForm::PrepareMulti() {
  def_ = readSourceDefinition(editor_.boxPath(), editor_.currentYear(), table_);
  const int cols = table_.cols;
  Field4info fields;
  // Field names run A1..An, one six-character field per table column.
  for (int i = 1; i <= cols; ++i) fields.add(("A" + std::to_string(i)).c_str(), 'C', 6, 0);
  code4_.autoOpen = 0;
  code4_.safety = 0;
  code4_.errOpen = 0;
  const std::string path = os::resolveCase(makeWorkPath("TEMP") + "/BL.DBF");
  // A table with no columns gets no file at all, and the form beeps and returns 0 without a grid.
  bl_ = cols > 0 ? d4create(code4_, path.c_str(), fields) : nullptr;
  if (!bl_ || code4_.errorCode < 0) {
    // The Code4 error is reset so that later calls on code4_ do not fail on it.
    error4set(&code4_, 0);
    ui::errorBeep();
    return 0;
  }
  for (int r = 0; r < table_.rows; ++r) d4appendBlank(bl_);
  d4top(bl_);
  grid = new TCBGrid(Panel1);
  grid->setObjectName("grid");
  grid->matrixMode = 1;
  Panel1->layout()->addWidget(grid);
  grid->SetDataFile(bl_);
  // Editing is switched off, so cells change only through the double click and the mark buttons.
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  for (std::size_t i = 0; i < def_.columns.size() && static_cast<int>(i) < cols; ++i)
    grid->setHz(static_cast<int>(i + 1), text::cut(def_.columns[i].colName, 30));
  grid->SetRowTitles(def_.rowNames);
  // A double click toggles the cell; a chosen cell carries the form's own mark.
  grid->On_DblClick = [this](TCBGrid* g) {
    const colInfo* c = g->column(g->Col());
    if (!c || d4recNo(bl_) < 1 || d4eof(bl_)) return;
    Field4* f = d4fieldJ(bl_, c->fieldNo);
    if (!text::trim(f->str()).empty()) f->assign(kCellMark);
    d4flush(bl_);
    g->draw();
  };
  grid->top();
  // The grid comes first in the Tab order, so the dialog opens with the
  // focus where the cells are marked (else it would start on the OK).
  QWidget* previous = grid;
  for (QWidget* b : {ColButton, RowButton, CColButton, CRowButton, OKButton, CancelButton}) {
    setTabOrder(previous, b);
    previous = b;
  }
  grid->setFocus();
  return 1;
}

bool TMultiForm::eventFilter(QObject* watched, QEvent* event) {
  // The grid has marked the cell by the time the key it ignored reaches
  // its panel.
  if (watched == Panel1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true keeps Return and Enter from reaching the dialog, where they would press a
    // default button and close it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TMultiForm::MarkColumn(bool clear) {
  if (!bl_ || !grid) return;
  const colInfo* c = grid->column(grid->Col());
  if (!c) return;
  grid->setRecNo();
  const long current = d4recNo(bl_);
  // Every record's field in the grid's column is set, and the record that was current before the
  // loop is restored when there was one.
  for (int rc = d4top(bl_); rc == 0; rc = d4skip(bl_, 1)) d4fieldJ(bl_, c->fieldNo)->assign(clear ? "" : kCellMark);
  d4flush(bl_);
  if (current >= 1) d4go(bl_, current);
  grid->draw();
}

void TMultiForm::MarkRow(bool clear) {
  if (!bl_ || !grid || grid->recCount() == 0) return;
  grid->setRecNo();
  // Only the grid's current record is changed, each of its fields in turn.
  for (int j = 1; j <= d4numFields(bl_); ++j) d4fieldJ(bl_, j)->assign(clear ? "" : kCellMark);
  d4flush(bl_);
  grid->draw();
}

int TMultiForm::BuildItems() {
  if (!bl_ || !col_) return 0;
  d4flush(bl_);
  // The record current in the item file when the batch starts is remembered so it can be deleted
  // once the new items are in.
  const long blank = d4recNo(col_);
  auto meter = ui::seam().openProgress(QStringLiteral("正在存储宾栏信息..."), d4recCount(bl_));
  const char source = editor_.dataSource();
  const std::string year = text::trim(editor_.currentYear());
  const std::string qi = periodText(editor_.QiListBox->currentIndex());
  // The start number is worked out once from the data source and the year's count, and is shared
  // by every appended item.
  const int startNo = startNoFor(source, '0', yearIvarCount(editor_.boxPath(), year));
  int appended = 0;
  long r = 0;
  for (int rc = d4top(bl_); rc == 0; rc = d4skip(bl_, 1)) {
    ++r;
    for (int i = 1; i <= d4numFields(bl_); ++i) {
      // Blank cells are skipped. A marked cell in row 3, column 2 gives an item with CELL
      // cellRef(3, 2), named from rowNames[2] and columns[1]; rows or columns without a definition
      // use an empty name or a default column.
      if (stripBlank(d4fieldJ(bl_, i)->str()).empty()) continue;
      const std::size_t ci = static_cast<std::size_t>(i - 1);
      const std::string rowName =
          static_cast<std::size_t>(r - 1) < def_.rowNames.size() ? def_.rowNames[static_cast<std::size_t>(r - 1)] : "";
      const repColumn column = ci < def_.columns.size() ? def_.columns[ci] : repColumn{};
      d4appendStart(col_, 0);
      d4blank(col_);
      d4field(col_, "NAME")->assign(text::cut(defaultItemName(rowName, column.colName), 39));
      d4field(col_, "TABNO")->assign(table_.code);
      d4field(col_, "TABNAME")->assign(table_.name);
      d4field(col_, "YEAR")->assign(year);
      d4field(col_, "QI")->assign(qi);
      d4field(col_, "CELL")->assign(cellRef(static_cast<int>(r), i));
      d4field(col_, "OTHER")->assignDouble(0);
      d4field(col_, "GETORCPU")->assign("0");
      d4field(col_, "DSOUCRE")->assign(std::string(1, source));
      d4field(col_, "STARTNO")->assignDouble(startNo);
      d4field(col_, "MAX_ROW")->assignDouble(table_.rows);
      d4field(col_, "MAX_COL")->assignDouble(table_.cols);
      d4field(col_, "LEN")->assignDouble(column.colWidth);
      d4field(col_, "DEC")->assignDouble(column.colDec);
      d4field(col_, "UNIT")->assign(text::trim(column.unit));
      d4field(col_, "C_UNIT")->assign(text::gbLiteral("无"));
      d4field(col_, "TIMES")->assignDouble(1);
      d4append(col_);
      ++appended;
    }
    meter->setPosition(r);
  }
  // The remembered record is removed only if it was a real record and can still be reached; the
  // pack then renumbers the file.
  if (blank >= 1 && d4go(col_, blank) == 0) {
    d4delete(col_);
    d4pack(col_);
  }
  if (appended > 0 && itemGrid_) itemGrid_->top();
  return appended;
}

void TMultiForm::OKButtonClick() {
  ok = true;
  // The number of appended items is not used; the dialog closes either way.
  BuildItems();
  accept();
}

void TMultiForm::CancelButtonClick() {
  ok = false;
  reject();
}

bool ShowMultiForm(TFXItemForm& editor, TCBGrid* itemGrid) {
  // AnalysisMode is 0 while this dialog runs and set back to 1 after, the value the registry form
  // keeps while it is open. If PrepareMulti fails the dialog is not shown and the result is false.
  AnalysisMode = 0;
  bool result = false;
  {
    TMultiForm form(editor, itemGrid, QApplication::activeWindow());
    if (form.PrepareMulti() == 1) form.exec();
    result = form.ok;
  }
  AnalysisMode = 1;
  return result;
}

}  // namespace quelvora
