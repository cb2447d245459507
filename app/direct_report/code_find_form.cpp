/*
 * Runs a modal picker over the code table for one classification variable. prepare shows the table
 * in a grid, locking every column, and hands table, grid and variable list to the level walk; the
 * two rank buttons then step that walk one level down or up. OK and Cancel only set result before
 * closing. runCodeFind then takes the table to the grid's row and reads field 2 of that record
 * into chosen. The destructor closes any index left in the grid's cdxIndex and clears the table's
 * tag, so callers must select their own tag again.
 */
#include "app/direct_report/code_find_form.h"

#include "data/classify/ivar_construction.h"
#include "data/grid/cb_grid.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TCodeFindForm::TCodeFindForm(Data4* icode, int varIndex, QWidget* owner)
    : QDialog(owner), icode_(icode), varIndex_(varIndex) {
  setWindowTitle(QStringLiteral("检索项代码查询"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(520, 400);
  Panel1 = new QWidget(this);
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  groupBox = new QGroupBox(QStringLiteral("检索代码库"), this);
  NextRank = new QPushButton(QStringLiteral("&N.下一级"), groupBox);
  PrevRank = new QPushButton(QStringLiteral("&P.上一级"), groupBox);
  auto* ranks = new QVBoxLayout(groupBox);
  ranks->addWidget(NextRank);
  ranks->addWidget(PrevRank);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  auto* side = new QVBoxLayout;
  side->addWidget(groupBox);
  side->addStretch();
  side->addWidget(OKButton);
  side->addWidget(CancelButton);
  auto* form = new QHBoxLayout(this);
  form->addWidget(Panel1, 1);
  form->addLayout(side);
  connect(NextRank, &QPushButton::clicked, this, &TCodeFindForm::NextRankClick);
  connect(PrevRank, &QPushButton::clicked, this, &TCodeFindForm::PrevRankClick);
  connect(OKButton, &QPushButton::clicked, this, &TCodeFindForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TCodeFindForm::CancelButtonClick);
}

TCodeFindForm::~TCodeFindForm() {
  // The index the walk built goes with the picker; callers rebuild theirs.
  if (grid && grid->cdxIndex) {
    d4tagSelect(icode_, nullptr);
    i4close(grid->cdxIndex);
    grid->cdxIndex = nullptr;
  }
  delete grid;
  grid = nullptr;
}

bool TCodeFindForm::prepare() {
  IVARConstruction& vars = classVariables();
  // A null table or an index outside the variable list fails before any grid exists, so the
  // destructor has nothing to close and runCodeFind skips exec.
  if (!icode_ || varIndex_ < 0 || varIndex_ >= vars.itemCount()) return false;
  grid = new TCBGrid(Panel1);
  grid->setObjectName("grid");
  Panel1->layout()->addWidget(grid);
  grid->SetDataFile(icode_);
  for (int c = 1; c <= grid->columnCount(); ++c) grid->Lock(c);
  // The walk starts at level 0 and is keyed on IB01, the variable's letter, and IB02, the code.
  walk_.init(icode_, grid, vars.items.data(), varIndex_, 0, "IB01", "IB02");
  grid->Adjust();
  grid->top();
  // False when the first level holds no code; the dialog is then never shown.
  return grid->recCount() > 0;
}

void TCodeFindForm::NextRankClick() { walk_.drillDown(walk_.level + 1); }
void TCodeFindForm::PrevRankClick() { walk_.drillDown(walk_.level - 1); }

void TCodeFindForm::OKButtonClick() {
  result = 1;
  close();
}

void TCodeFindForm::CancelButtonClick() {
  result = 0;
  close();
}

int runCodeFind(Data4* icode, int varIndex, std::string& chosen) {
  TCodeFindForm form(icode, varIndex, QApplication::activeWindow());
  if (form.prepare()) {
    form.exec();
    // Takes the table to the row the operator stood on, after OK or Cancel alike, so the read
    // below sees that row.
    form.grid->setRecNo();
  }
  // A record number outside 1..record count, such as 0 or count+1, yields an empty chosen; field 2
  // is IB02.
  chosen = icode && d4recNo(icode) > 0 && d4recNo(icode) <= d4recCount(icode) ? text::trim(d4fieldJ(icode, 2)->str())
                                                                           : std::string();
  return form.result;
}
