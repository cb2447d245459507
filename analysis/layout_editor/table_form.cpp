/*
 * Edits the printed layout of one analysis table in a dialog of menu bar, two tool bars, a panel
 * and a status bar, around a layout control created by InitTable. InitTable checks the registry's
 * current record, opens the table's COL.DBF, and then either loads FORM.TAB and refreshes its unit
 * cells, or generates the layout from the registry and the column items. Most commands hand off to
 * the layout control and redraw. Closing saves FORM.TAB first and asks before closing when the
 * save fails. ShowTableForm reads the table row, runs the dialog and releases the disk table
 * afterwards.
 */
#include "analysis/layout_editor/table_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fx_registry.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/paths.h"
#include "platform/ui/face_font_dialog.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "platform/text/gb2312.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/label_marker.h"
#include "tables/layout/layout_reader.h"
#include "tables/layout/layout_writer.h"
#include "tables/print/print_tab_form.h"
#include "tables/transfer/turn_form.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace quelvora {

namespace {

// The open cell's or text box's text goes back into the layout.
void closeEditing(TCBETAB& tab) {
  // Only an open cell is closed; the text box is closed unconditionally.
  if (tab.activeCell != noSlot) tab.UnActiveCell(tab.activeCell);
  tab.UnActiveEditBox();
}

}  // namespace

// The font chooser is kept as a member, and FontSetClick calls through it.
TTableForm::TTableForm(QWidget* parent) : QDialog(parent), chooseFont(ui::chooseFaceFont) {
  setWindowTitle(QStringLiteral("报表表样"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(1000, 700);
  MainMenu = new QMenuBar(this);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar2 = new QToolBar(this);
  ToolBar2->setObjectName("ToolBar2");
  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  auto* inPanel = new QVBoxLayout(Panel);
  inPanel->setContentsMargins(0, 0, 0, 0);
  LMDStatusBar1 = new QStatusBar(this);
  LMDStatusBar1->setSizeGripEnabled(false);
  // The bars are filled before the main layout places them.
  buildToolBars();
  buildMenu();

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  // setMenuBar puts the bar above every layout item rather than making it one of them.
  main->setMenuBar(MainMenu);
  main->addWidget(ToolBar1);
  main->addWidget(ToolBar2);
  main->addWidget(Panel, 1);
  main->addWidget(LMDStatusBar1);
}

TTableForm::~TTableForm() {
  // The layout control first, then the column items and their settings.
  if (CurCBETAB == tab) CurCBETAB = nullptr;
  delete tab;
  tab = nullptr;
  // COL.DBF, opened through code4_, is closed only after the control that refers to it is gone.
  code4close(&code4_);
}

void TTableForm::buildToolBars() {
  // Tool buttons carry a short text in place of the images; the hint is the
  // tooltip and shows in the status bar.
  auto tool = [this](const char* name, const char* text, const char* hint, void (TTableForm::*handler)()) {
    QAction* a = ToolBar1->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  NewToolButton = tool("NewToolButton", "生成", "根据甲栏，宾栏生成表格", &TTableForm::NewToolButtonClick);
  ToolButton2 = tool("ToolButton2", "上级", "在上级报表结构基础之上，自动生成本级报表结构", &TTableForm::ToolButton2Click);
  ToolBar1->addSeparator();
  ToolButton3 = tool("ToolButton3", "存盘", "表格文件存盘", &TTableForm::ToolButton3Click);
  ToolButton5 = tool("ToolButton5", "打印", "表格打印输出", &TTableForm::ToolButton5Click);
  ToolBar1->addSeparator();
  InsertHLine = tool("InsertHLine", "插横线", "插入横线", &TTableForm::InsertHLineClick);
  InsertVLine = tool("InsertVLine", "插竖线", "插入竖线", &TTableForm::InsertVLineClick);
  DelHLine = tool("DelHLine", "删横线", "删除横线", &TTableForm::DelHLineClick);
  DelVLine = tool("DelVLine", "删竖线", "删除竖线", &TTableForm::DelVLineClick);
  ToolBar1->addSeparator();
  MoveTable = tool("MoveTable", "移动", "移动表格", &TTableForm::MoveTableClick);
  ToolBar1->addSeparator();
  Text_Left = tool("Text_Left", "左齐", "左对齐", &TTableForm::Text_LeftClick);
  Text_Center = tool("Text_Center", "居中", "左右居中", &TTableForm::Text_CenterClick);
  Text_Right = tool("Text_Right", "右齐", "右对齐", &TTableForm::Text_RightClick);
  Text_Full = tool("Text_Full", "分散", "分散对齐", &TTableForm::Text_FullClick);

  // The buttons never take the focus, so clicking one leaves the focus in the layout or in the
  // open cell.
  auto speed = [this](const char* name, const char* caption, void (TTableForm::*handler)()) {
    auto* b = new QToolButton(ToolBar2);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar2->addWidget(b);
    connect(b, &QToolButton::clicked, this, handler);
    return b;
  };
  // The letter after & is the button's Alt mnemonic.
  DeepHead = speed("DeepHead", "&K表头加深", &TTableForm::DeepHeadClick);
  PackRowButton = speed("PackRowButton", "&D表头紧缩", &TTableForm::PackRowButtonClick);
  makeOneButton = speed("makeOneButton", "&I.融合单元", &TTableForm::makeOneButtonClick);
  SpeedButton4 = speed("SpeedButton4", "&S.单元框线", &TTableForm::SpeedButton4Click);
  autoColWidth = speed("autoColWidth", "&C.检查列宽", &TTableForm::autoColWidthClick);
  NonMeanButton = speed("NonMeanButton", "&L.无意义项", &TTableForm::NonMeanButtonClick);
}

void TTableForm::buildMenu() {
  auto item = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                     void (TTableForm::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    // A null handler leaves the item unconnected, as for N9.
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  FileMenu = MainMenu->addMenu(QStringLiteral("&F.文件"));
  N1 = item(FileMenu, "N1", "重建表样", {}, &TTableForm::NewToolButtonClick);
  N2 = item(FileMenu, "N2", "在上级表样上自动生成", {}, &TTableForm::ToolButton2Click);
  FileMenu->addSeparator();
  N6 = item(FileMenu, "N6", "转换成文本表格.....", {}, &TTableForm::N6Click);
  FileMenu->addSeparator();
  N8 = item(FileMenu, "N8", "退出", QKeySequence(Qt::ALT | Qt::Key_X), &TTableForm::N8Click);

  EditMenu = MainMenu->addMenu(QStringLiteral("&E.编辑"));
  N9 = item(EditMenu, "N9", "清文字", QKeySequence(Qt::Key_F9), nullptr);  // no action
  EditMenu->addSeparator();
  NCut = item(EditMenu, "NCut", "剪切", QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TTableForm::NCutClick);
  NCopy = item(EditMenu, "NCopy", "复制", QKeySequence(Qt::CTRL | Qt::Key_C), &TTableForm::NCopyClick);
  NPaste = item(EditMenu, "NPaste", "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V), &TTableForm::NPasteClick);
  EditMenu->addSeparator();
  NInsertEditBox = item(EditMenu, "NInsertEditBox", "插入文字框", {}, &TTableForm::NInsertEditBoxClick);
  NDeleteEditBox = item(EditMenu, "NDeleteEditBox", "删除文字框", {}, &TTableForm::NDeleteEditBoxClick);

  LineMenu = MainMenu->addMenu(QStringLiteral("&T.表线"));
  NInsertHLine = item(LineMenu, "NInsertHLine", "插入横线", {}, &TTableForm::InsertHLineClick);
  NDeleteHLine = item(LineMenu, "NDeleteHLine", "删除横线", QKeySequence(Qt::CTRL | Qt::Key_T), &TTableForm::DelHLineClick);
  LineMenu->addSeparator();
  NInsertVLine = item(LineMenu, "NInsertVLine", "插入竖线", {}, &TTableForm::InsertVLineClick);
  NDeleteLHLine = item(LineMenu, "NDeleteLHLine", "删除竖线", QKeySequence(Qt::CTRL | Qt::Key_I), &TTableForm::DelVLineClick);

  FormatMenu = MainMenu->addMenu(QStringLiteral("&R.格式"));
  FontSet = item(FormatMenu, "FontSet", "字体...", {}, &TTableForm::FontSetClick);
}

bool TTableForm::event(QEvent* e) {
  // Status tips go to the form's own status bar; returning true stops them from going further.
  if (e->type() == QEvent::StatusTip) {
    LMDStatusBar1->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

int TTableForm::InitTable() {
  // The control is created before any checks, so every early return below still leaves it on the
  // panel.
  tab = new TCBETAB(Panel, false);
  tab->setObjectName("tab");
  // The layout holds the focus whenever no cell is open: keys the layout
  // does not use (Esc among them) reach the form, and the menu bar and the
  // dialogs have a widget to give the focus back to when they close.
  tab->setFocusPolicy(Qt::StrongFocus);
  tab->setFocus(Qt::OtherFocusReason);
  Panel->layout()->addWidget(tab);
  CurCBETAB = tab;
  tab->init();

  Data4* reg = CurDiskTab ? CurDiskTab->tableList : nullptr;
  // Without a current registry record in range there is nothing to edit; returning 0 keeps
  // ShowTableForm from showing the form.
  if (!reg || d4recNo(reg) < 1 || d4recNo(reg) > d4recCount(reg)) return 0;
  const Field4* bl = d4field(reg, "BL");
  const std::string blText = bl ? bl->str() : std::string();
  // The first character of BL must be '1'; an empty field or any other character refuses with a
  // message.
  if (blText.empty() || blText[0] != '1') {
    ui::errorBeep();
    showInfo(QStringLiteral("分析表宾栏未定义好,不能进行结构编辑!"));
    return 0;
  }

  // The table's directory is named by its number: only a proper one will do.
  const std::string tabNo = fieldTrim(reg, "TABNO");
  // A bad box name or table number returns 0 without a message and before any path is built.
  if (!isDataBoxName(box) || !isTabNoName(tabNo)) return 0;
  const std::string dir = makeWorkPath(box) + "/" + tabNo + "/";
  code4_.errOpen = 0;
  col_ = d4open(code4_, os::resolveCase(dir + "COL.DBF").c_str());
  // A null table or a negative error code both count as failure; the error is reset so code4_ can
  // be used again.
  if (!col_ || code4_.errorCode < 0) {
    error4set(&code4_, 0);
    col_ = nullptr;
    return 0;
  }
  formPath = os::resolveCase(dir + "FORM.TAB");

  bool loaded = false;
  if (os::fileExists(formPath)) {
    LayoutLoadContext context;
    // The reader gets the disk table's column and row counts and whether analysis mode is on.
    context.columns = CurDiskTab->colCount;
    context.rows = CurDiskTab->rowCount;
    context.baseKind = '2';
    context.analysisMode = AnalysisMode != 0;
    // A FORM.TAB the reader refuses (it has said why) is generated afresh.
    loaded = loadLayoutFile(formPath, *tab, context, false);
  }
  // A loaded layout needs the registry and column file attached and its unit cells rewritten;
  // generation gets both as arguments.
  if (loaded) {
    tab->fxRowFile = reg;
    tab->fxColFile = col_;
    refreshUnits();
  } else {
    tab->autoMakeFXTable(reg, col_);
  }
  // Both paths end with rectangles computed and the layout drawn.
  tab->GetRect();
  tab->draw();
  return 1;
}

void TTableForm::refreshUnits() {
  if (!tab->firstLine) return;
  std::vector<std::int32_t> cells;
  // The walk stops after slotCount lines, so a chain that loops back cannot run forever.
  const int guard = tab->pool().slotCount();
  int lines = 0;
  // Collects the cell slots hanging from every horizontal line.
  for (const hx* l = tab->firstLine; l && lines <= guard; l = l->next, ++lines)
    tab->walkTopChain(l->firstBelow, [&](std::int32_t s) { cells.push_back(s); });
  auto at = [&](std::int32_t s) { return tab->pool().at(s); };
  // The label row: the cells hanging beside "甲", right of it, left to right.
  const std::int32_t markerSlot = findLabelMarker(*tab);
  if (markerSlot == noSlot) return;
  const bx* marker = at(markerSlot);
  std::vector<const bx*> labels;
  for (std::int32_t s : cells)
    if (at(s)->top == marker->top && at(s)->left >= marker->right) labels.push_back(at(s));
  std::sort(labels.begin(), labels.end(), [](const bx* a, const bx* b) { return a->left < b->left; });
  int i = 1;
  // i counts the column items from 1, in record order.
  for (int rc = d4top(col_); rc == 0; rc = d4skip(col_, 1), ++i) {
    const bx* label = nullptr;
    for (const bx* l : labels)
      if (text::trim(l->text) == std::to_string(i)) {
        label = l;
        break;
      }
    // Otherwise the fallback uses the 0-based index i, so item 1 takes the second label from the
    // left; an item with neither is skipped.
    if (!label && static_cast<std::size_t>(i) < labels.size()) label = labels[static_cast<std::size_t>(i)];
    if (!label) continue;
    for (std::int32_t s : cells) {
      bx c;
      // A cell reaching up to the table's top is the caption (merged with
      // the unit below it), not a unit cell.
      if (!tab->readVMMCell(s, c) || c.bottom != label->top || c.left != label->left || c.top <= tab->firstLine->y)
        continue;
      // The unit text comes from the column record that is current now.
      c.text = TCBETAB::fxUnitText(col_);
      c.align = alignCentre | alignVCentre;
      tab->saveVMMCell(s, c);
      // Only the first matching cell of each item is rewritten.
      break;
    }
  }
}

bool TTableForm::saveLayout(QString& error) {
  // Without a layout control there is nothing to save, and that counts as success.
  if (!tab) return true;
  // Open edits go back into the layout before it is written.
  closeEditing(*tab);
  return WriteTabFile(formPath, error);
}

void TTableForm::done(int r) {
  // closing_ is set while saving and asking, so a second done in that time goes straight to
  // QDialog::done.
  if (!closing_ && tab) {
    closing_ = true;
    QString error;
    if (!saveLayout(error)) {
      ui::errorBeep();
      const QString question = error + QStringLiteral("\n\n表样未能存盘,仍要关闭吗?");
      // Any answer but 1 cancels the close and clears closing_, so the next close tries the save
      // again.
      if (askConfirm(question, QStringLiteral("关闭"), QStringLiteral("返回")) != 1) {
        closing_ = false;
        return;
      }
    }
  }
  QDialog::done(r);
}

void TTableForm::NewToolButtonClick() {
  Data4* reg = CurDiskTab ? CurDiskTab->tableList : nullptr;
  // Regenerates the whole layout, replacing what was edited; reg is null when there is no disk
  // table.
  tab->autoMakeFXTable(reg, col_);
  tab->GetRect();
  tab->draw();
}

void TTableForm::ToolButton2Click() {
  // Generation from the upper level's layout is for the report tables of an
  // installation; an analysis table (analysis mode, the registry record as
  // the table row) has no upper level's layout, so the command does nothing.
}

void TTableForm::ToolButton3Click() {
  QString error;
  // A successful save says nothing.
  if (saveLayout(error)) return;
  ui::errorBeep();
  showError(error);
}

void TTableForm::ToolButton5Click() {
  closeEditing(*tab);
  showPrintTabForm(tab, CurDiskTab, this);
}

// These pass a mode number to the control and draw nothing here.
void TTableForm::InsertHLineClick() { tab->SetMsg(6); }
void TTableForm::InsertVLineClick() { tab->SetMsg(5); }
void TTableForm::MoveTableClick() { tab->SetMsg(7); }

// The line is deleted first, then the layout redrawn.
void TTableForm::DelHLineClick() {
  tab->DeleteShorthx();
  tab->draw();
}

void TTableForm::DelVLineClick() {
  tab->DeleteShortVx();
  tab->draw();
}

void TTableForm::Text_LeftClick() { tab->TextLinoType(alignLeft); }
void TTableForm::Text_CenterClick() { tab->TextLinoType(alignCentre); }
void TTableForm::Text_RightClick() { tab->TextLinoType(alignRight); }
void TTableForm::Text_FullClick() { tab->TextLinoType(alignSpread); }

void TTableForm::DeepHeadClick() {
  tab->insertTabHead();
  tab->draw();
}

void TTableForm::PackRowButtonClick() {
  tab->deleteOneRow();
  tab->draw();
}

void TTableForm::makeOneButtonClick() {
  tab->makeToOne();
  tab->draw();
}

void TTableForm::SpeedButton4Click() { tab->SetFrameTab(); }
void TTableForm::autoColWidthClick() { tab->autoColWidth(); }

// Marking cells without meaning belongs to the report tables of an
// installation; in an analysis table's layout the button does nothing.
void TTableForm::NonMeanButtonClick() {}

void TTableForm::FontSetClick() {
  // These defaults stand if GetFont leaves them unchanged.
  std::string face = "Fixedsys";
  int height = 16;
  tab->GetFont(face, height);
  const std::optional<ui::FontSpec> chosen = chooseFont(this, ui::FontSpec{face, height});
  // Cancelling the dialog keeps the current font.
  if (!chosen) return;
  tab->SetFont(*chosen);
  tab->draw();
}

void TTableForm::NCutClick() { tab->Cut(); }
void TTableForm::NCopyClick() { tab->Copy(); }
void TTableForm::NPasteClick() { tab->Paste(); }
void TTableForm::NInsertEditBoxClick() { tab->insertEditBox(); }

void TTableForm::NDeleteEditBoxClick() {
  tab->delEditBox();
  tab->draw();
}

void TTableForm::N6Click() {
  const std::optional<std::string> name = TTurnForm::chooseFileFor(this, TTurnForm::FileKind::text);
  // A cancelled file choice leaves any open cell open.
  if (!name) return;
  closeEditing(*tab);
  tab->TurnTable(*name);
}

void TTableForm::N8Click() { close(); }

void ShowTableForm(const std::string& box) {
  if (!CurDiskTab) return;
  // The row is read before the form opens, and the inner block destroys the form, closing COL.DBF
  // and the control, before releaseAll.
  CurDiskTab->readTableRow();
  {
    TTableForm form(QApplication::activeWindow());
    form.box = box;
    // A form whose InitTable returned 0 is never shown and is destroyed without calling done, so
    // nothing is saved.
    if (form.InitTable() == 1) {
      form.setWindowState(Qt::WindowMaximized);
      form.exec();
    }
  }
  CurDiskTab->releaseAll();
}

}  // namespace quelvora
