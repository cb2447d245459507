/*
 * A dialog listing the column items of the registry's current analysis table in a grid that cannot
 * be typed into. Items are added, inserted and edited through ShowFXItemForm and deleted through
 * the grid. OpenItems must give 1 before exec: it takes the table directory from the current
 * registry record's TABNO, creates that directory when missing, opens the items file under the
 * form's own Code4 and binds the grid to it. The global FXBLForm points at the live form so the
 * item editor can reach its items file and grid.
 */
#include "analysis/fxdef/fxbl_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/col_items.h"
#include "analysis/fxdef/fx_registry.h"
#include "analysis/fxdef/fxitem_form.h"
#include "data/grid/cb_grid.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace quelvora {

TFXBLForm* FXBLForm = nullptr;

// reg_ is null when there is no current disk table, and OpenItems then refuses.
TFXBLForm::TFXBLForm(QWidget* parent) : ClosePathDialog(parent), reg_(CurDiskTab ? CurDiskTab->tableList : nullptr) {
  setWindowTitle(QStringLiteral("分析表宾栏项定义"));
  resize(820, 440);
  Panel = gridPanel("Panel", this);
  auto button = [this](const char* caption, const char* name) { return namedButton(caption, name, this); };
  Appendutton = button("&P.添 加", "Appendutton");
  InsertButton = button("&I.插 入", "InsertButton");
  DelButton = button("&D.删 除", "DelButton");
  EditButton = button("&E.编 辑", "EditButton");
  LMDButton5 = button("&O.关 闭", "LMDButton5");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {Appendutton, InsertButton, DelButton, EditButton}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(LMDButton5);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Panel, 1);
  main->addLayout(buttons);
  connect(Appendutton, &QPushButton::clicked, this, &TFXBLForm::AppendItem);
  connect(InsertButton, &QPushButton::clicked, this, &TFXBLForm::InsertItem);
  connect(DelButton, &QPushButton::clicked, this, &TFXBLForm::DeleteItem);
  connect(EditButton, &QPushButton::clicked, this, &TFXBLForm::EditButtonClick);
  connect(LMDButton5, &QPushButton::clicked, this, &TFXBLForm::LMDButton5Click);
  // Cleared again in the destructor; ShowFXItemForm and TFXItemForm read it to find the items file
  // and grid.
  FXBLForm = this;
}

TFXBLForm::~TFXBLForm() {
  FXBLForm = nullptr;
  // The grid is deleted before code4close releases the file it is bound to.
  delete grid;
  grid = nullptr;
  code4close(&code4_);
}

int TFXBLForm::OpenItems() {
  if (!reg_ || !isDataBoxName(box)) return 0;
  const std::string tabNo = fieldTrim(reg_, "TABNO");
  if (!isTabNoName(tabNo)) return 0;
  // For TABNO "A12345" this is the box's work path followed by "/A12345/".
  tableDir_ = makeWorkPath(box) + "/" + tabNo + "/";
  std::error_code ec;
  // A failure here is not reported; it shows up as openColFile giving null.
  std::filesystem::create_directories(tableDir_, ec);
  col_ = openColFile(code4_, tableDir_);
  if (!col_) return 0;
  grid = new TCBGrid(Panel);
  grid->setObjectName("grid");
  Panel->layout()->addWidget(grid);
  grid->SetDataFile(col_);
  // Editing bits are cleared so cells cannot be typed into; every change goes through the item
  // editor.
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  grid->top();
  return 1;
}

// Mode 1 (append) or 2 (insert) is passed to the editor; when it is cancelled, the blank record is
// deleted and the file packed, so no empty item is left behind.
void TFXBLForm::fillNewRecord(int mode) {
  grid->Adjust();
  if (ShowFXItemForm(mode, box)) {
    itemsChanged = true;
  } else {
    d4delete(col_);
    d4pack(col_);
    grid->top();
    return;
  }
  grid->Adjust();
}

void TFXBLForm::AppendItem() {
  if (!col_) return;
  d4appendBlank(col_);
  grid->AdjustBottom();
  fillNewRecord(1);
}

void TFXBLForm::InsertItem() {
  if (!col_) return;
  // Inserting needs an existing row to insert at, so an empty list only beeps.
  if (grid->recCount() == 0) {
    ui::errorBeep();
    return;
  }
  grid->setRecNo();
  // When no record was inserted, the editor is not opened.
  if (grid->insertRec() != 1) return;
  fillNewRecord(2);
}

void TFXBLForm::DeleteItem() {
  if (!col_ || grid->recCount() == 0) return;
  // Marked before deleting so that closing drops the FORM.TAB layout.
  itemsChanged = true;
  grid->setRecNo();
  grid->DoCtrY();
  grid->draw();
}

void TFXBLForm::EditButtonClick() {
  if (!col_ || grid->recCount() == 0) {
    ui::errorBeep();
    return;
  }
  grid->setRecNo();
  // Mode 0 edits the current record; itemsChanged is not set, so an edit alone keeps the layout.
  ShowFXItemForm(0, box);
  grid->Adjust();
}

void TFXBLForm::SaveItemState() {
  if (!col_ || !reg_) return;
  d4flush(col_);
  // BL becomes "1" when itemsComplete holds and a blank otherwise; BLNUM takes the record count.
  const bool complete = itemsComplete(col_);
  d4field(reg_, "BL")->assign(complete ? "1" : " ");
  d4field(reg_, "BLNUM")->assignDouble(static_cast<double>(d4recCount(col_)));
  d4flush(reg_);
  if (itemsChanged) {
    if (const auto layout = os::findExisting(tableDir_ + "FORM.TAB")) {
      std::error_code ec;
      std::filesystem::remove(*layout, ec);
    }
  }
  grid->Adjust();
}

// The close path records the items' state (closing).
void TFXBLForm::LMDButton5Click() { close(); }

// The form lives on the stack and is shown only when OpenItems gives 1.
void ShowFXBLForm(const std::string& box) {
  TFXBLForm form(QApplication::activeWindow());
  form.box = box;
  if (form.OpenItems() == 1) form.exec();
}

}  // namespace quelvora
