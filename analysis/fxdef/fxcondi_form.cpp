/*
 * A dialog editing the row conditions of the registry's current analysis table. The left group
 * browses the box's ICODE.DBF by classification variable and level through opCode; the right grid
 * edits ROW.DBF in the table's directory in place. OpenConditions must give 1 before exec: it
 * opens ICODE.DBF quietly, creates ROW.DBF with four fields when it is missing, and wires the
 * grid's callbacks. Every cell that is left goes through CheckCondition, and the split column is
 * changed only through a small menu.
 */
#include "analysis/fxdef/fxcondi_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/fx_registry.h"
#include "analysis/fxdef/parse_check.h"
#include "data/classify/condi_first_col.h"
#include "data/classify/ivar_construction.h"
#include "data/grid/cb_grid.h"
#include "data/grid/m_code.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace quelvora {

// The registry is the caller's; this form does not close it.
TFXCondiForm::TFXCondiForm(Data4* registry, QWidget* parent) : ui::ClosePathDialog(parent), reg_(registry) {
  setWindowTitle(QStringLiteral("分析表甲栏条件定义"));
  resize(1120, 520);
  LMDGroupBox1 = new QGroupBox(QStringLiteral("检索代码库"), this);
  IVAR = new QComboBox(LMDGroupBox1);
  IVAR->setObjectName("IVAR");
  Panel1 = gridPanel("Panel1", LMDGroupBox1);
  NextRank = namedButton("&N.下一级", "NextRank", LMDGroupBox1);
  PrevRank = namedButton("&P.上一级", "PrevRank", LMDGroupBox1);
  auto* g1 = new QVBoxLayout(LMDGroupBox1);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("检索项"), LMDGroupBox1));
  top->addWidget(IVAR, 1);
  g1->addLayout(top);
  g1->addWidget(Panel1, 1);
  auto* ranks = new QHBoxLayout;
  ranks->addWidget(NextRank);
  ranks->addWidget(PrevRank);
  g1->addLayout(ranks);

  LMDGroupBox2 = new QGroupBox(QStringLiteral("甲栏汇总条件列表"), this);
  Panel2 = gridPanel("Panel2", LMDGroupBox2);
  delItem = namedButton("&D.删    除", "delItem", LMDGroupBox2);
  addItem = namedButton("&W.添    加", "addItem", LMDGroupBox2);
  detail = namedButton("&L.插入甲栏", "detail", LMDGroupBox2);
  auto* g2 = new QVBoxLayout(LMDGroupBox2);
  g2->addWidget(Panel2, 1);
  auto* list = new QHBoxLayout;
  for (QPushButton* b : {delItem, addItem, detail}) list->addWidget(b);
  g2->addLayout(list);

  OKButton = namedButton("&C.关 闭", "OKButton", this);
  auto* groups = new QHBoxLayout;
  groups->addWidget(LMDGroupBox1, 1);
  groups->addWidget(LMDGroupBox2, 2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(groups, 1);
  main->addLayout(buttonAtRight(OKButton));

  connect(IVAR, &QComboBox::activated, this, &TFXCondiForm::IVARChange);
  connect(NextRank, &QPushButton::clicked, this, &TFXCondiForm::NextRankClick);
  connect(PrevRank, &QPushButton::clicked, this, &TFXCondiForm::PrevRankClick);
  connect(delItem, &QPushButton::clicked, this, &TFXCondiForm::DeleteCondition);
  connect(addItem, &QPushButton::clicked, this, &TFXCondiForm::AppendCondition);
  connect(detail, &QPushButton::clicked, this, &TFXCondiForm::InsertCondition);
  // Uses close rather than accept, so this button takes the same close path as Esc and the title
  // bar.
  connect(OKButton, &QPushButton::clicked, this, &QDialog::close);
}

TFXCondiForm::~TFXCondiForm() {
  // splitMenu is null after a choice (SplitMenuClick hands it to deleteLater), so this deletes
  // only a menu still showing.
  delete splitMenu;
  delete codeGrid;
  delete condGrid;
  codeGrid = condGrid = nullptr;
  code4close(&code4_);
}

// A std::exception thrown during setup is shown as a message and counts as a failure.
int TFXCondiForm::OpenConditions() {
  try {
    if (!reg_ || !isDataBoxName(box)) return 0;
    boxPath_ = makeWorkPath(box) + "/";
    const std::string tabNo = fieldTrim(reg_, "TABNO");
    if (!isTabNoName(tabNo)) return 0;
    const auto icode = os::findExisting(boxPath_ + "ICODE.DBF");
    // A box without ICODE.DBF, or one that cannot be opened, refuses the form.
    icode_ = icode ? openQuietly(code4_, *icode) : nullptr;
    if (!icode_) return 0;
    code4_.errOff = 0;
    const std::string dir = boxPath_ + tabNo + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The field names are built from Chinese literals; the strings must outlive the fields array,
    // which holds only their c_str pointers.
    const std::string f1 = text::gbLiteral("汉字含义"), f2 = text::gbLiteral("甲栏条件"),
                      f3 = text::gbLiteral("单位码条件"), f4 = text::gbLiteral("分列单位");
    const FIELD4INFO fields[] = {{f1.c_str(), 'C', 60, 0},
                                 {f2.c_str(), 'C', 127, 0},
                                 {f3.c_str(), 'C', 127, 0},
                                 {f4.c_str(), 'C', 1, 0},
                                 {nullptr, 0, 0, 0}};
    // The split field is the key field, so an existing ROW.DBF without it is refused.
    row_ = openOrCreateTable(code4_, dir + "ROW.DBF", fields, f4.c_str());
    if (!row_) return 0;

    codeGrid = new TCBGrid(Panel1);
    codeGrid->setObjectName("codeGrid");
    Panel1->layout()->addWidget(codeGrid);
    codeGrid->SetDataFile(icode_);
    codeGrid->SetOptions(codeGrid->Options() & ~(goEditing | goAlwaysShowEditor));
    IVARConstruction& vars = classVariables();
    // opCode is initialised only when class variables exist; IVARChange, NextRankClick and
    // PrevRankClick check the same count before using it.
    if (vars.itemCount() > 0) opCode.init(icode_, codeGrid, vars.items.data(), 0, 1, "IB01", "IB02");

    condGrid = new TCBGrid(Panel2);
    condGrid->setObjectName("condGrid");
    Panel2->layout()->addWidget(condGrid);
    condGrid->SetDataFile(row_);
    condGrid->SetOptions(condGrid->Options() | goEditing);
    // Static, so the pointers in split stay valid for the grid after this function returns.
    static const std::string no = text::gbLiteral("否"), yes = text::gbLiteral("是");
    static m_Code split[] = {{"0", no.c_str()}, {"1", yes.c_str()}, {nullptr, nullptr}};
    // Column 4 shows "0" and "1" as 否 and 是 and is locked; ShowSplitMenu is the only way to change
    // it.
    condGrid->setEnum(4, split);
    condGrid->Lock(4);
    condGrid->setHz(3, text::gbLiteral("单位码条件(字段名一律为SA01)"));
    // The caption narrower than its 60 characters, so that both conditions show.
    const int widths[] = {130, 200, 220, 60};
    for (int c = 1; c <= 4; ++c) condGrid->SetColWidths(c, widths[c - 1]);
    // A false from CheckCondition refuses the leave, so the cell keeps its editor.
    condGrid->OnLeaveCell = [this](int column, std::string& value) { return CheckCondition(column, value); };
    condGrid->On_DblClick = [this](TCBGrid*) { ShowSplitMenu(); };
    condGrid->top();

    // Variable names are decoded from the file's bytes for the combo.
    for (const std::string& name : vars.itemNames()) IVAR->addItem(text::decode(name));
    IVAR->setCurrentIndex(0);
    return 1;
  } catch (const std::exception& e) {
    showInfo(QString::fromUtf8(e.what()));
    return 0;
  }
}

// The check runs on a trimmed copy; the text itself is not changed. Column 2 must give 1 from
// condiCheck, column 3 must parse against the box's SLIST.DBF, and columns 1 and 4 always pass.
bool TFXCondiForm::CheckCondition(int column, std::string& text) {
  const std::string t = text::trim(text);
  if (column == 2) {
    // An empty condition is no condition; anything else must compile.
    if (!t.empty() && condiCheck(t) != 1) return false;
    return true;
  }
  if (column == 3 && !t.empty()) {
    // A condition that cannot be checked (the engine does not parse it, or
    // the unit list cannot be opened) is never stored: the field keeps the
    // condition stored before, and the editor what was typed, to be mended.
    if (!parsesOverFile(boxPath_ + "SLIST.DBF", t)) return false;
  }
  return true;
}

void TFXCondiForm::ShowSplitMenu() {
  // Acts only on the split column, and only when there is a row.
  if (!condGrid || condGrid->Col() != 4 || condGrid->recCount() == 0) return;
  delete splitMenu;
  splitMenu = new QMenu(this);
  splitMenu->setObjectName("splitMenu");
  // Tag 0 writes "0" (否) and tag 1 writes "1" (是).
  splitMenu->addAction(QStringLiteral("否"), this, [this] { SplitMenuClick(0); });
  splitMenu->addAction(QStringLiteral("是"), this, [this] { SplitMenuClick(1); });
  int x = 0, y = 0;
  condGrid->GetCurCellXY(x, y);
  splitMenu->popup(QPoint(x, y));
}

void TFXCondiForm::SplitMenuClick(int tag) {
  if (condGrid && condGrid->Col() == 4 && condGrid->recCount() > 0) {
    // The grid's current row becomes the current record before field 4 is written and flushed.
    condGrid->setRecNo();
    d4fieldJ(row_, 4)->assign(tag ? "1" : "0");
    d4flush(row_);
    condGrid->draw();
  }
  // deleteLater is used because this runs from one of the menu's own actions.
  if (splitMenu) splitMenu->deleteLater();
  splitMenu = nullptr;
}

void TFXCondiForm::DeleteCondition() {
  if (!row_ || condGrid->recCount() == 0) {
    ui::errorBeep();
    return;
  }
  // Only the 是 answer, which gives 1, deletes.
  if (askConfirm(QStringLiteral("删除选中的甲栏吗?"), QStringLiteral("是"), QStringLiteral("否")) != 1) return;
  condGrid->setRecNo();
  condGrid->DoCtrY();
  condGrid->draw();
}

void TFXCondiForm::AppendCondition() {
  // leaveCellAllowed runs the leave check first, so a condition still being typed must pass before
  // a row is added.
  if (!row_ || !condGrid->leaveCellAllowed()) return;
  d4appendBlank(row_);
  condGrid->AdjustBottom();
}

void TFXCondiForm::InsertCondition() {
  if (!row_ || !condGrid->leaveCellAllowed()) return;
  // Inserting needs an existing row.
  if (condGrid->recCount() == 0) return;
  condGrid->setRecNo();
  condGrid->insertRec();
  condGrid->draw();
}

void TFXCondiForm::IVARChange(int index) {
  // activated reports only the user's choices; the index is checked against the variable count.
  if (icode_ && index >= 0 && index < classVariables().itemCount()) opCode.setVar(index, 1);
}

void TFXCondiForm::NextRankClick() {
  // The level is moved by one; its bounds are left to drillDown.
  if (icode_ && classVariables().itemCount() > 0) opCode.drillDown(opCode.level + 1);
}

void TFXCondiForm::PrevRankClick() {
  if (icode_ && classVariables().itemCount() > 0) opCode.drillDown(opCode.level - 1);
}

void ShowFXCondiForm(Data4* registry, const std::string& box) {
  TFXCondiForm form(registry, QApplication::activeWindow());
  form.box = box;
  if (form.OpenConditions() == 1) form.exec();
}

}  // namespace quelvora
