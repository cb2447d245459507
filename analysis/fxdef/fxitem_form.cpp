/*
 * An editor for one column item of an analysis table: the year, source table and period, whether
 * the value comes from a body cell, a supplementary item or a formula, and its unit, length,
 * decimals and scale. It works on the current record of the items file held by the live FXBLForm
 * and reads the data source from the registry of the live FXRegForm. PrepareItemForm must give 1
 * before exec. Mode 0 loads an existing item through LoadItem and shows save-and-move buttons, and
 * mode 1 shows batch definition. SaveItem checks every value before writing any field, so a
 * refusal writes nothing.
 */
#include "analysis/fxdef/fxitem_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/fx_registry.h"
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxreg_form.h"
#include "analysis/fxdef/multi_form.h"
#include "analysis/fxdef/parse_check.h"
#include "data/formula/expr4.h"
#include "data/grid/cb_grid.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "data/system/typed_text.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvora {

namespace {

// Turns text read from the files into a QString through text::decode.
QString gb(const std::string& s) { return text::decode(s); }
// Trims before converting; " 12 " gives 12 and true, while "1a" gives false with out set to 0.
bool toInt(const QString& s, int& out) {
  bool ok = false;
  out = s.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

TFXItemForm::TFXItemForm(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  setWindowTitle(QStringLiteral("分析表宾栏项编辑"));
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  auto combo = [this](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    return c;
  };
  auto button = [this](const char* caption, const char* name) { return namedButton(caption, name, this); };
  // The texts go into fields of fixed width (NAME C40, COMPUTE C127, UNIT
  // C8), which count bytes.
  ItemNameEdit = edit("ItemNameEdit");
  // The limit counts bytes, so a Chinese name fits in about half as many characters.
  ui::limitBytes(ItemNameEdit, 40);
  LMDGroupBox3 = new QGroupBox(QStringLiteral("年、表、期选择"), this);
  YearListBox = combo("YearListBox");
  TabListBox = combo("TabListBox");
  QiListBox = combo("QiListBox");
  auto* g3 = new QFormLayout(LMDGroupBox3);
  g3->addRow(QStringLiteral("年 度"), YearListBox);
  g3->addRow(QStringLiteral("表 号"), TabListBox);
  g3->addRow(QStringLiteral("期 别"), QiListBox);

  LMDGroupBox1 = new QGroupBox(QStringLiteral("分析表宾栏来自"), this);
  RadioCell = new QGroupBox(LMDGroupBox1);
  RadioCell->setObjectName("RadioCell");
  RadioCellGroup = new QButtonGroup(this);
  auto* radios = new QVBoxLayout(RadioCell);
  const char* sources[] = {"表体单元", "补 充 项", "计 算 项"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(sources[i]), RadioCell);
    // Button ids 0, 1 and 2 are body cell, supplementary item and formula; itemSource returns the
    // checked id.
    RadioCellGroup->addButton(b, i);
    radios->addWidget(b);
  }
  RadioCellGroup->button(0)->setChecked(true);
  RowEdit = edit("RowEdit");
  ColEdit = edit("ColEdit");
  otherList = combo("otherList");
  ComputeEdit = edit("ComputeEdit");
  ui::limitBytes(ComputeEdit, 127);
  MULTI = button("&I.批量定义", "MULTI");
  // Shown only for mode 1, in PrepareItemForm.
  MULTI->hide();
  auto* g1 = new QGridLayout(LMDGroupBox1);
  g1->addWidget(RadioCell, 0, 0, 3, 1);
  auto* cell = new QHBoxLayout;
  cell->addWidget(RowEdit);
  cell->addWidget(new QLabel(QStringLiteral("X"), LMDGroupBox1));
  cell->addWidget(ColEdit);
  cell->addWidget(new QLabel(QStringLiteral("(行x列)"), LMDGroupBox1));
  g1->addLayout(cell, 0, 1);
  g1->addWidget(otherList, 1, 1);
  g1->addWidget(ComputeEdit, 2, 1);
  g1->addWidget(MULTI, 3, 1);

  LMDGroupBox2 = new QGroupBox(QStringLiteral("数制设置"), this);
  biao_Shuzhi = edit("biao_Shuzhi");
  ui::limitBytes(biao_Shuzhi, 8);
  dataLen = edit("dataLen");
  user_Shuzhi = combo("user_Shuzhi");
  dataDec = edit("dataDec");
  // The texts that go into the item's file refuse a character it cannot
  // hold as it is typed, a new item's as well as one a stored text fills.
  for (QLineEdit* e : {ItemNameEdit, ComputeEdit, biao_Shuzhi}) refuseAsTyped(e);
  auto* g2 = new QGridLayout(LMDGroupBox2);
  g2->addWidget(new QLabel(QStringLiteral("标准数制"), LMDGroupBox2), 0, 0);
  g2->addWidget(biao_Shuzhi, 0, 1);
  g2->addWidget(new QLabel(QStringLiteral("长度"), LMDGroupBox2), 0, 2);
  g2->addWidget(dataLen, 0, 3);
  g2->addWidget(new QLabel(QStringLiteral("数制转换"), LMDGroupBox2), 1, 0);
  g2->addWidget(user_Shuzhi, 1, 1);
  g2->addWidget(new QLabel(QStringLiteral("小数位"), LMDGroupBox2), 1, 2);
  g2->addWidget(dataDec, 1, 3);

  CloseButton = button("&O.确 定", "CloseButton");
  CancelButton = button("&C.取 消", "CancelButton");
  TopButton = button("&T.最  前", "TopButton");
  BottomButton = button("&B.最  后", "BottomButton");
  NextButton = button("&N.下一条", "NextButton");
  PrevButton = button("&P.前一条", "PrevButton");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {TopButton, PrevButton, NextButton, BottomButton}) {
    b->hide();
    buttons->addWidget(b);
  }
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  buttons->addWidget(CancelButton);

  auto* name = new QFormLayout;
  name->addRow(QStringLiteral("宾栏名称"), ItemNameEdit);
  auto* main = new QVBoxLayout(this);
  main->addLayout(name);
  main->addWidget(LMDGroupBox3);
  main->addWidget(LMDGroupBox1);
  main->addWidget(LMDGroupBox2);
  main->addLayout(buttons);

  // Leaving any of these fields runs fieldExit, and a false from it refuses the leave.
  for (QLineEdit* e : {RowEdit, ColEdit, biao_Shuzhi, dataLen, dataDec, ComputeEdit})
    ui::setLeaveStep(e, [this, e] { return fieldExit(e); });
  // Cancelling stores nothing: the editor closes without asking its fields.
  ui::setCloseAlwaysAllowed(this, CancelButton);
  connect(YearListBox, &QComboBox::activated, this, &TFXItemForm::YearListBoxChange);
  connect(TabListBox, &QComboBox::activated, this, &TFXItemForm::TabListBoxChange);
  connect(otherList, &QComboBox::activated, this, &TFXItemForm::SelectOtherItem);
  connect(RadioCellGroup, &QButtonGroup::idClicked, this, &TFXItemForm::SetSourceControls);
  connect(CloseButton, &QPushButton::clicked, this, &TFXItemForm::CloseButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TFXItemForm::CancelButtonClick);
  connect(MULTI, &QPushButton::clicked, this, &TFXItemForm::MULTIClick);
  connect(TopButton, &QPushButton::clicked, this, &TFXItemForm::MoveFirst);
  connect(BottomButton, &QPushButton::clicked, this, &TFXItemForm::MoveLast);
  connect(NextButton, &QPushButton::clicked, this, &TFXItemForm::MoveNext);
  connect(PrevButton, &QPushButton::clicked, this, &TFXItemForm::MovePrev);

  // dsource_ keeps its initial value when there is no registry form or DSOURCE is blank; otherwise
  // it takes the field's first character.
  reg_ = FXRegForm ? FXRegForm->registry() : nullptr;
  if (reg_) {
    const std::string source = fieldTrim(reg_, "DSOURCE");
    if (!source.empty()) dsource_ = source[0];
  }
  // Without a live FXBLForm, col_ stays null and PrepareItemForm refuses.
  col_ = FXBLForm ? FXBLForm->items() : nullptr;
}

int TFXItemForm::itemSource() const { return RadioCellGroup->checkedId(); }

// curTable_ is -1 when no table is chosen, and the result is then null.
const SourceTable* TFXItemForm::currentTable() const {
  return curTable_ >= 0 && curTable_ < static_cast<int>(tables_.size()) ? &tables_[static_cast<std::size_t>(curTable_)]
                                                                          : nullptr;
}

int TFXItemForm::PrepareItemForm() {
  if (!col_ || !isDataBoxName(box)) return 0;
  boxPath_ = makeWorkPath(box) + "/";
  {
    // A local Code4 is used only to read the years and is closed once they are copied into years_.
    Code4 settings;
    const auto path = os::findExisting(boxPath_ + "YEAR.DBF");
    Data4* years = path ? openQuietly(settings, *path) : nullptr;
    if (!years) return 0;
    // d4top and d4skip give 0 while they land on a record, so the loop ends after the last one.
    for (int rc = d4top(years); rc == 0; rc = d4skip(years, 1)) {
      const std::string y = text::trim(d4fieldJ(years, 1)->str());
      years_.push_back(y);
      YearListBox->addItem(gb(y));
    }
    code4close(&settings);
  }
  // When YEAR.DBF has no records, curYear_ stays empty and the tables are listed for an empty
  // year.
  if (!years_.empty()) {
    curYear_ = years_.front();
    YearListBox->setCurrentIndex(0);
  }
  user_Shuzhi->addItems(scaleNames());
  user_Shuzhi->setCurrentIndex(0);
  if (mode_ == 1) MULTI->show();
  if (mode_ == 0)
    for (QPushButton* b : {TopButton, BottomButton, NextButton, PrevButton}) b->show();
  LoadYearTables(curYear_);
  TabListBox->clear();
  for (const SourceTable& t : tables_) TabListBox->addItem(gb(t.entry()));
  if (!tables_.empty()) {
    TabListBox->setCurrentIndex(0);
    // The first table starts at row 1, column 1, with that column's unit, length and decimals
    // shown.
    SelectTable(0, 1, 1, true);
  }
  // In mode 0 the stored record then overwrites these defaults.
  if (mode_ == 0) LoadItem();
  SetSourceControls();
  return 1;
}

int TFXItemForm::LoadYearTables(const std::string& year) {
  curYear_ = year;
  return listSourceTables(boxPath_, year, dsource_, tables_) ? 1 : 0;
}

void TFXItemForm::SelectTable(int entry, int row, int col, bool refresh) {
  if (refresh) user_Shuzhi->setCurrentIndex(0);
  // An entry out of range gives -1, and the lists and definition are then left empty.
  curTable_ = entry >= 0 && entry < static_cast<int>(tables_.size()) ? entry : -1;
  periods_.clear();
  // Cleared before reading, so a missing table leaves no rows or columns from the previous one.
  def_ = {};
  otherList->clear();
  if (const SourceTable* t = currentTable()) {
    def_ = readSourceDefinition(boxPath_, curYear_, *t);
    RowEdit->setText(QString::number(row));
    ColEdit->setText(QString::number(col));
    rebuildName();
    if (refresh) showColumnNumbers(col);
    for (const repItem& it : def_.items) otherList->addItem(gb(text::trim(it.itemCaption)));
    periods_ = periodList(t->code);
  }
  QiListBox->clear();
  QiListBox->addItems(periods_);
  if (!periods_.isEmpty()) QiListBox->setCurrentIndex(1);
  if (otherList->count() > 0) otherList->setCurrentIndex(0);
  // Text set here is marked unmodified, so RowEditExit and ColEditExit do not check it as typed.
  RowEdit->setModified(false);
  ColEdit->setModified(false);
}

void TFXItemForm::rebuildName() {
  const SourceTable* t = currentTable();
  if (!t) return;
  int row = 0, col = 0;
  toInt(RowEdit->text(), row);
  toInt(ColEdit->text(), col);
  // The name is empty when the row lies beyond the definition's row names or the table's rows;
  // with 2 row names, row 3 gives "".
  const std::string rowName =
      row >= 1 && row <= static_cast<int>(def_.rowNames.size()) && row <= t->rows ? def_.rowNames[row - 1] : "";
  const std::string colName =
      col >= 1 && col <= static_cast<int>(def_.columns.size()) ? def_.columns[col - 1].colName : "";
  // The default name is cut to 40 bytes, the width of the NAME field.
  showStored(ItemNameEdit, text::cut(defaultItemName(rowName, colName), 40));
}

void TFXItemForm::showColumnNumbers(int col) {
  if (col < 1 || col > static_cast<int>(def_.columns.size())) return;
  const repColumn& c = def_.columns[static_cast<std::size_t>(col - 1)];
  showStored(biao_Shuzhi, text::trim(c.unit));
  dataLen->setText(QString::number(c.colWidth));
  dataDec->setText(QString::number(c.colDec));
}

// The year comes from years_ by combo index, and is empty when nothing is chosen.
std::string TFXItemForm::chosenYear() const {
  const int i = YearListBox->currentIndex();
  return i >= 0 && i < static_cast<int>(years_.size()) ? years_[static_cast<std::size_t>(i)] : std::string();
}

void TFXItemForm::SelectOtherItem() {
  const int i = otherList->currentIndex();
  if (i < 0 || i >= static_cast<int>(def_.items.size())) return;
  const repItem& it = def_.items[static_cast<std::size_t>(i)];
  showStored(ItemNameEdit, text::cut(text::trim(it.itemCaption), 40));
  user_Shuzhi->setCurrentIndex(0);
  showStored(biao_Shuzhi, text::trim(it.itemUnit));
  dataLen->setText(QString::number(it.itemWidth));
  dataDec->setText(QString::number(it.itemDec));
}

// Only the controls of the chosen source are enabled.
void TFXItemForm::SetSourceControls() {
  const int s = itemSource();
  RowEdit->setEnabled(s == 0);
  ColEdit->setEnabled(s == 0);
  otherList->setEnabled(s == 1);
  ComputeEdit->setEnabled(s == 2);
}

void TFXItemForm::YearListBoxChange() {
  LoadYearTables(chosenYear());
  TabListBox->clear();
  for (const SourceTable& t : tables_) TabListBox->addItem(gb(t.entry()));
  if (!tables_.empty()) {
    TabListBox->setCurrentIndex(0);
    SelectTable(0, 1, 1, true);
  } else {
    // With no tables for the year, every table-dependent list is cleared.
    SelectTable(-1, 1, 1, true);
  }
}

void TFXItemForm::TabListBoxChange() { SelectTable(TabListBox->currentIndex(), 1, 1, true); }

void TFXItemForm::refuse(const char* message) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(message));
}

bool TFXItemForm::RowEditExit() {
  const SourceTable* t = currentTable();
  // Nothing is checked unless the user changed the text; the row must lie in 1..rows of the table.
  if (!t || !RowEdit->isModified()) return true;
  int row = 0;
  if (!toInt(RowEdit->text(), row) || row < 1 || row > t->rows) {
    refuse("行号超过范围!");
    return false;
  }
  rebuildName();
  RowEdit->setModified(false);
  return true;
}

bool TFXItemForm::ColEditExit() {
  const SourceTable* t = currentTable();
  if (!t || !ColEdit->isModified()) return true;
  int col = 0;
  if (!toInt(ColEdit->text(), col) || col < 1 || col > t->cols) {
    refuse("列号超过范围!");
    return false;
  }
  rebuildName();
  // A new column resets the scale and shows that column's unit, length and decimals.
  user_Shuzhi->setCurrentIndex(0);
  showColumnNumbers(col);
  ColEdit->setModified(false);
  return true;
}

bool TFXItemForm::fieldExit(QLineEdit* edit) {
  if (edit == RowEdit) return RowEditExit();
  if (edit == ColEdit) return ColEditExit();
  if (edit == biao_Shuzhi && biao_Shuzhi->text().trimmed().isEmpty()) {
    refuse("标准数制不能为空!");
    return false;
  }
  int len = 0, dec = 0;
  // Length must lie in 1..99, and decimals in 0..length-1; length 10 with decimals 10 is refused.
  const bool lenOk = toInt(dataLen->text(), len) && len > 0 && len <= 99;
  if (edit == dataLen && !lenOk) {
    refuse("数据长度不合法!");
    return false;
  }
  if (edit == dataDec && (!toInt(dataDec->text(), dec) || dec < 0 || dec >= len)) {
    refuse("小数位定义不合法!");
    return false;
  }
  // Only the formula field goes on to the formula check; boxText gives nothing when a character
  // cannot be stored.
  if (edit != ComputeEdit) return true;
  const std::optional<std::string> formula = boxText(ComputeEdit);
  return formula && CheckComputeFormula(text::trim(*formula));
}

// An empty formula passes here; SaveItem itself demands one when the source is a formula.
bool TFXItemForm::CheckComputeFormula(const std::string& text) {
  if (text.empty()) return true;
  if (text.find('=') != std::string::npos) {
    ui::errorBeep();
    showInfo(QStringLiteral("不用赋值语句!"));
    return false;
  }
  // CELL is written as "H<row>L<col>", and the message refuses a row reference, so any "H" is
  // refused.
  if (text.find('H') != std::string::npos) {
    ui::errorBeep();
    showInfo(QStringLiteral("只支持列的计算!"));
    return false;
  }
  // What is left must parse against the box's class variables.
  return parsesOverClassVariables(boxPath_, text);
}

int TFXItemForm::SaveItem() {
  // The field being typed in is left first (its name rebuilt, its numbers
  // shown), as a click on the button leaves it.
  if (!ui::leaveFocusedField(this)) return 0;
  auto fail = [](const QString& message) {
    ui::errorBeep();
    showInfo(message);
    return 0;
  };
  const int source = itemSource();
  const SourceTable* t = currentTable();
  // A supplementary item needs the table to have such items.
  if (source == 1 && def_.items.empty()) return fail(QStringLiteral("当前表无补充项,不能存盘!"));
  // The texts read from the files (the default name, a unit, a stored
  // formula) go back as their bytes; a typed one with a character the file
  // cannot hold is refused, naming it, and nothing is written.
  const std::optional<std::string> formulaText = boxText(ComputeEdit);
  if (!formulaText) return 0;
  const std::string formula = text::trim(*formulaText);
  if (source == 2 && formula.empty()) return fail(QStringLiteral("请定义公式!"));
  const std::string year = text::trim(chosenYear());
  const std::optional<std::string> nameText = boxText(ItemNameEdit);
  if (!nameText) return 0;
  const std::string name = text::trim(*nameText);
  if (year.empty() || !t || RowEdit->text().trimmed().isEmpty() || ColEdit->text().trimmed().isEmpty() ||
      name.empty())
    return fail(QStringLiteral("数据提取路径->[年\\表\\期\\单元(行列及名称)]不完整,不能保存"));
  long ivars = 0;
  // The class-variable count is read only for data source '3' with a body cell; a negative count
  // means the year's IVAR.DBF could not be read, and the message names that path.
  if (dsource_ == '3' && source == 0) {
    ivars = yearIvarCount(boxPath_, year);
    if (ivars < 0) return fail(QString::fromStdString(boxPath_ + year + "/IVAR.DBF"));
  }
  // Values not typed here (as the file held them) are checked too.
  int row = 0, col = 0, len = 0, dec = 0;
  // Re-checked here because stored values reach the fields without passing the leave checks.
  if (source == 0 && (!toInt(RowEdit->text(), row) || row < 1 || row > t->rows))
    return fail(QStringLiteral("行号超过范围!"));
  if (source == 0 && (!toInt(ColEdit->text(), col) || col < 1 || col > t->cols))
    return fail(QStringLiteral("列号超过范围!"));
  if (!toInt(dataLen->text(), len) || len < 1 || len > 99) return fail(QStringLiteral("数据长度不合法!"));
  if (!toInt(dataDec->text(), dec) || dec < 0 || dec >= len) return fail(QStringLiteral("小数位定义不合法!"));
  if (source == 2 && !CheckComputeFormula(formula)) return 0;
  const std::optional<std::string> unit = boxText(biao_Shuzhi);
  if (!unit) return 0;
  const std::optional<std::string> scale = typedText(user_Shuzhi->currentText());
  if (!scale) return 0;

  // The file's code swaps the last two sources: body cell 0 gives '0', formula 2 gives '1',
  // supplementary 1 gives '2'; LoadItem reverses this.
  const char sourceCode = source == 0 ? '0' : source == 2 ? '1' : '2';
  d4field(col_, "COMPUTE")->assign(formula);
  d4field(col_, "NAME")->assign(name);
  d4field(col_, "YEAR")->assign(year);
  d4field(col_, "TABNO")->assign(t->code);
  d4field(col_, "TABNAME")->assign(t->name);
  d4field(col_, "QI")->assign(periodText(QiListBox->currentIndex()));
  // Row 3 and column 5 give "H3L5".
  d4field(col_, "CELL")->assign("H" + RowEdit->text().trimmed().toStdString() + "L" +
                                ColEdit->text().trimmed().toStdString());
  // OTHER is 0 unless the source is a supplementary item, which stores its 1-based index in
  // otherList.
  d4field(col_, "OTHER")->assignDouble(0);
  d4field(col_, "GETORCPU")->assign(std::string(1, sourceCode));
  if (source == 1) d4field(col_, "OTHER")->assignDouble(otherList->currentIndex() + 1);
  d4field(col_, "DSOUCRE")->assign(std::string(1, dsource_));
  d4field(col_, "MAX_ROW")->assignDouble(t->rows);
  d4field(col_, "MAX_COL")->assignDouble(t->cols);
  d4field(col_, "STARTNO")->assignDouble(startNoFor(dsource_, sourceCode, ivars));
  d4field(col_, "LEN")->assignDouble(len);
  d4field(col_, "DEC")->assignDouble(dec);
  d4field(col_, "UNIT")->assign(*unit);
  d4field(col_, "C_UNIT")->assign(*scale);
  d4field(col_, "TIMES")->assignDouble(scaleTimes(user_Shuzhi->currentIndex()));
  d4flush(col_);
  return 1;
}

void TFXItemForm::LoadItem() {
  const std::string year = text::trim(d4field(col_, "YEAR")->str());
  // Cleared first so that a year not in the list leaves none chosen; the tables are still listed
  // for the stored year.
  YearListBox->setCurrentIndex(-1);
  for (std::size_t i = 0; i < years_.size(); ++i)
    if (years_[i] == year) YearListBox->setCurrentIndex(static_cast<int>(i));
  LoadYearTables(year);
  TabListBox->clear();
  for (const SourceTable& t : tables_) TabListBox->addItem(gb(t.entry()));
  if (!tables_.empty()) {
    int row = 0, col = 0;
    splitCellRef(d4field(col_, "CELL")->str(), row, col);
    const std::string code = text::trim(d4field(col_, "TABNO")->str());
    int entry = -1;
    for (std::size_t i = 0; i < tables_.size(); ++i)
      if (tables_[i].code == code) entry = static_cast<int>(i);
    // -1 when the stored table code is no longer listed, and SelectTable then clears everything.
    TabListBox->setCurrentIndex(entry);
    // refresh false keeps SelectTable from resetting the scale and showing the column's numbers,
    // since the stored ones follow.
    SelectTable(entry, row, col, false);
  } else {
    SelectTable(-1, 1, 1, true);
  }
  // Cleared first, so an early return below leaves no formula from the previous item.
  showStored(ComputeEdit, std::string());
  // With no periods or an unknown QI, the remaining stored fields (formula, source, numbers, unit,
  // name) are not loaded.
  if (periods_.isEmpty()) {
    ui::errorBeep();
    return;
  }
  const int qi = periodIndex(d4field(col_, "QI")->str());
  if (qi < 0) {
    ui::errorBeep();
    return;
  }
  QiListBox->setCurrentIndex(qi);
  const std::string formula = text::trim(d4field(col_, "COMPUTE")->str());
  showStored(ComputeEdit, formula);
  const std::string kind = text::trim(d4field(col_, "GETORCPU")->str());
  const int radio = kind == "1" ? 2 : kind == "2" ? 1 : 0;
  RadioCellGroup->button(radio)->setChecked(true);
  const int other = static_cast<int>(d4field(col_, "OTHER")->getDouble());
  // OTHER is 1-based; 0 leaves the first supplementary item chosen.
  if (kind == "2" && otherList->count() > 0 && other != 0) otherList->setCurrentIndex(other - 1);
  SetSourceControls();
  auto number = [this](const char* f) { return QString::fromStdString(text::trim(d4field(col_, f)->str())); };
  dataLen->setText(number("LEN"));
  dataDec->setText(number("DEC"));
  showStored(biao_Shuzhi, text::trim(d4field(col_, "UNIT")->str()));
  user_Shuzhi->setCurrentIndex(scaleIndexOf(d4field(col_, "TIMES")->getDouble()));
  showStored(ItemNameEdit, text::trim(d4field(col_, "NAME")->str()));
}

// where is 0 first, 1 previous, 2 next, 3 last. Moving back from record 1, or forward from the
// last of 5, only beeps; otherwise the current item is saved first, and a refusal keeps it shown.
void TFXItemForm::move(int where) {
  const long rec = d4recNo(col_), count = d4recCount(col_);
  if (((where == 0 || where == 1) && rec <= 1) || ((where == 2 || where == 3) && rec >= count)) {
    ui::errorBeep();
    return;
  }
  if (SaveItem() != 1) return;
  const long target = where == 0 ? 1 : where == 1 ? rec - 1 : where == 2 ? rec + 1 : count;
  d4go(col_, target);
  LoadItem();
}

void TFXItemForm::MoveFirst() { move(0); }
void TFXItemForm::MovePrev() { move(1); }
void TFXItemForm::MoveNext() { move(2); }
void TFXItemForm::MoveLast() { move(3); }

void TFXItemForm::CloseButtonClick() {
  if (SaveItem() != 1) return;
  // ok tells ShowFXItemForm that a new item was stored.
  ok = true;
  accept();
}

void TFXItemForm::CancelButtonClick() {
  ok = false;
  reject();
}

void TFXItemForm::MULTIClick() {
  // The field being typed in is left first: a refusal keeps the dialog open
  // with nothing taken.
  if (!ui::leaveFocusedField(this)) return;
  if (TabListBox->currentText().trimmed().isEmpty() || !currentTable()) return;
  // On success the batch form has defined the items, and the editor closes as accepted.
  if (!ShowMultiForm(*this, FXBLForm ? FXBLForm->grid : nullptr)) return;
  ok = true;
  accept();
}

bool ShowFXItemForm(int mode, const std::string& box) {
  Data4* reg = FXRegForm ? FXRegForm->registry() : nullptr;
  // An empty or missing registry refuses before any form opens.
  if (!reg || d4recCount(reg) == 0) {
    ui::errorBeep();
    return false;
  }
  bool result = false;
  {
    TFXItemForm form(mode, QApplication::activeWindow());
    form.box = box;
    if (form.PrepareItemForm() == 1) form.exec();
    // Editing (mode 0) always reports true; a new item reports ok, and false makes fillNewRecord
    // remove the blank record. The form is destroyed before the grid is moved to its top.
    result = mode == 0 ? true : form.ok;
  }
  if (result && FXBLForm && FXBLForm->grid) FXBLForm->grid->top();
  return result;
}

}  // namespace quelvora
