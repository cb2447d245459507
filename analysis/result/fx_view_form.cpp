/*
 * Builds the result browser. The constructor lays out the toolbar and an empty panel. PrepareView
 * checks the registry record, recovers interrupted writes, pages the result and opens a ResultKnl
 * over it, and embedLayout puts the layout control and the grid into the panel. The page buttons
 * then move the kernel's unit, which is one page, and ShowPage redraws. The form shares
 * process-wide state with other code (curKnl, CurCBETAB, the column-format source and the mode
 * flags), which the destructor and ShowFXViewForm put back.
 */
#include "analysis/result/fx_view_form.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "analysis/result/build_pages.h"
#include "analysis/result/result_knl.h"
#include "analysis/stats/fx_chart_form.h"
#include "analysis/stats/stat_view_form.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/file_ops.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_reader.h"
#include "tables/period_files/interrupted_writes.h"
#include "tables/print/print_tab_form.h"
#include "tables/transfer/turn_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace quelvora {

namespace {

QPushButton* toolButton(QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setFixedSize(89, 22);
  // Enter never presses a button of the toolbar.
  b->setAutoDefault(false);
  return b;
}

QToolButton* arrow(QWidget* parent, Qt::ArrowType type, const char* hint, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setArrowType(type);
  b->setToolTip(QString::fromUtf8(hint));
  b->setFixedSize(24, 22);
  return b;
}

}  // namespace

TFXViewForm::TFXViewForm(QWidget* owner, Data4* registryHolder, int rows)
    : QDialog(owner), rowsPerPage(rows), registry(registryHolder) {
  setWindowTitle(QStringLiteral("分析结果浏览"));
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* tools = new QWidget(this);
  tools->setObjectName("ToolWindow971");
  auto* line = new QHBoxLayout(tools);
  line->setContentsMargins(4, 3, 4, 3);
  ToolbarButton971 = toolButton(tools, "&G.分析图形", "ToolbarButton971");
  ToolbarButton972 = toolButton(tools, "&K.统 计 量", "ToolbarButton972");
  ToolbarButton973 = toolButton(tools, "&D.数据转出", "ToolbarButton973");
  PrintButton = toolButton(tools, "&P.报表打印", "PrintButton");
  CloseButton = toolButton(tools, "&X.关 闭", "CloseButton");
  for (QPushButton* b : {ToolbarButton971, ToolbarButton972, ToolbarButton973, PrintButton, CloseButton})
    line->addWidget(b);
  line->addSpacing(12);
  line->addWidget(new QLabel(QStringLiteral("单位名称:"), tools));
  unitInput = new QLineEdit(tools);
  unitInput->setObjectName("unitInput");
  unitInput->setMaxLength(9);
  // The unit box only displays the current page's title; ShowPage fills it.
  unitInput->setEnabled(false);
  unitInput->setFixedWidth(120);
  line->addWidget(unitInput);
  TopButton = arrow(tools, Qt::UpArrow, "第一页", "TopButton");
  PrevButton = arrow(tools, Qt::LeftArrow, "前一页", "PrevButton");
  NextButton = arrow(tools, Qt::RightArrow, "下一页", "NextButton");
  BottomButtn = arrow(tools, Qt::DownArrow, "最后一页", "BottomButtn");
  for (QToolButton* b : {TopButton, PrevButton, NextButton, BottomButtn}) line->addWidget(b);
  line->addStretch();
  outer->addWidget(tools);
  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel, 1);

  connect(ToolbarButton971, &QPushButton::clicked, this, &TFXViewForm::ToolbarButton971Click);
  connect(ToolbarButton972, &QPushButton::clicked, this, &TFXViewForm::ToolbarButton972Click);
  connect(ToolbarButton973, &QPushButton::clicked, this, &TFXViewForm::ToolbarButton973Click);
  connect(PrintButton, &QPushButton::clicked, this, &TFXViewForm::PrintButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TFXViewForm::CloseButtonClick);
  connect(TopButton, &QToolButton::clicked, this, &TFXViewForm::TopButtonClick);
  connect(PrevButton, &QToolButton::clicked, this, &TFXViewForm::PrevButtonClick);
  connect(NextButton, &QToolButton::clicked, this, &TFXViewForm::NextButtonClick);
  connect(BottomButtn, &QToolButton::clicked, this, &TFXViewForm::BottomButtnClick);
  resize(1000, 700);
  // BaseTableMode and InputWindowOpen are process-wide flags; the destructor sets InputWindowOpen
  // back to 0.
  BaseTableMode = 0;
  InputWindowOpen = 1;
}

TFXViewForm::~TFXViewForm() {
  // The grid lets go of the kernel's files when it goes: grid and layout
  // control go before the kernel. An embedded grid belongs to the control.
  const bool gridInTab = grid && tab && grid->parent() == tab;
  if (!gridInTab) delete grid;
  grid = nullptr;
  delete tab;
  tab = nullptr;
  CurCBETAB = nullptr;
  // curKnl is cleared only while it still points at this form's kernel, so a kernel made current
  // elsewhere stays.
  if (curKnl == knl) curKnl = nullptr;
  // The source's lambda holds the kernel pointer, so the source is removed before the kernel is
  // deleted.
  if (ownFormats_) installColumnFormatSource(nullptr);
  delete knl;
  knl = nullptr;
  code4close(&code4);
  InputWindowOpen = 0;
}

int TFXViewForm::PrepareView() {
  try {
    // With no record to show (a null registry, or a record number outside 1 to the record count)
    // this returns 0 without a message.
    if (!registry || d4recNo(registry) < 1 || d4recNo(registry) > d4recCount(registry)) return 0;
    const std::string tabNo = text::trim(d4fieldJ(registry, 1)->str());
    // The number becomes a directory name under the registry's directory, so anything that is not
    // a plain name is refused.
    if (!os::isPlainName(tabNo)) {
      ui::errorBeep();
      showInfo(QStringLiteral("分析表号不合法!"));
      return 0;
    }
    // The table's directory lies beside the registry.
    const std::string tableDir = os::resolveCase(os::joinPath(os::directoryOf(d4fileName(registry)), tabNo));
    selePath = os::resolveCase(os::joinPath(tableDir, "SELE.DBF"));
    totalPath = os::resolveCase(os::joinPath(tableDir, "TOTAL.DBF"));
    // A paging the program could not finish is completed or undone first.
    if (!recoverInterruptedWrites(tableDir)) return 0;
    if (!os::fileExists(totalPath)) {
      ui::errorBeep();
      showInfo(QStringLiteral("请先提取数据!"));
      return 0;
    }
    // Pages need at least one row; any larger stored value is browsed.
    if (rowsPerPage < 1) {
      ui::errorBeep();
      showInfo(QStringLiteral("每页显示的行数(%1)必须至少为1,请重新提取数据!").arg(rowsPerPage));
      return 0;
    }
    // The kernel is opened only after paging, since it reads SELE.DBF and the SA01 keys written
    // into the result.
    if (BuildPages() == 0) return 0;
    if (CurDiskTab) CurDiskTab->readTableRow();
    auto* resultKnl = new ResultKnl;
    // knl is stored before open so the destructor frees it on any later return of 0.
    knl = resultKnl;
    curKnl = knl;
    if (knl->open(std::string(), totalPath, selePath, "SA01", rowsPerPage) != 1) return 0;
    // The grid takes each column's display decimals and multiplier from the
    // installed formats by field name: they are the kernel's, whose columns
    // follow the column items by position.
    knl->makeFieldList();
    installColumnFormatSource([kernel = knl](bool) {
      std::vector<ColumnFormat> formats;
      for (auto* n = kernel->colList.first; n; n = n->next)
        formats.push_back({n->data->fieldName, n->data->showDec, n->data->times});
      return formats;
    });
    ownFormats_ = true;
    const std::string layout = os::resolveCase(os::joinPath(tableDir, "FORM.TAB"));
    // This is checked after the kernel is open; a missing layout returns 0, and the destructor
    // still frees the kernel and removes the format source.
    if (!os::fileExists(layout)) {
      ui::errorBeep();
      showInfo(QStringLiteral("报表结构文件不存在!"));
      return 0;
    }
    return embedLayout(layout);
  } catch (const std::exception& e) {
    showInfo(QString::fromLocal8Bit(e.what()));
    return 0;
  }
}

int TFXViewForm::BuildPages() {
  QString why;
  if (buildResultPages(totalPath, selePath, rowsPerPage, why)) return 1;
  ui::errorBeep();
  showInfo(why);
  return 0;
}

int TFXViewForm::embedLayout(const std::string& layoutPath) {
  tab = new TCBETAB(Panel, true);
  tab->setObjectName("tab");
  Panel->layout()->addWidget(tab);
  tab->init();
  CurCBETAB = tab;
  LayoutLoadContext context;
  if (CurDiskTab) {
    // Without a disk table the context keeps its default sizes.
    context.columns = CurDiskTab->colCount;
    context.rows = CurDiskTab->rowCount;
    context.baseKind = CurDiskTab->baseKind;
  }
  context.baseTableMode = BaseTableMode != 0;
  context.analysisMode = AnalysisMode != 0;
  context.resultViewMode = ResultViewMode != 0;
  // A plain load: the whole layout, not the data-entry face.
  InputWindowOpen = 0;
  const bool loaded = loadLayoutFile(layoutPath, context);
  InputWindowOpen = 1;
  if (!loaded) return 0;
  tab->resize(Panel->size());
  tab->GetRect();
  grid = new TCBGrid();
  grid->lsRaised = false;
  grid->SetKnl(knl);
  // Without a grid, FirstPage and StepPage move the kernel directly, and only the layout is drawn.
  if (!tab->autoMakeCompTable(grid)) {
    // The layout control has said why; the browser still opens on the layout.
    delete grid;
    grid = nullptr;
  }
  FirstPage();
  tab->show();
  tab->draw();
  return 1;
}

void TFXViewForm::ShowPage() {
  if (!knl || !knl->unitList) return;
  // Field 2 of the page table is SA02, so on page 3 the box reads 第3分页. A page table with fewer
  // fields leaves the box empty.
  const std::string title = d4numFields(knl->unitList) >= 2 ? d4fieldJ(knl->unitList, 2)->str() : std::string();
  unitInput->setText(text::decode(text::trim(title)));
  if (grid) {
    grid->locateWithMaster();
    knl->seekOther();
    grid->repaintAll();
  }
  if (tab) tab->update();
}

void TFXViewForm::FirstPage() {
  // With no kernel, every page move does nothing.
  if (!knl) return;
  if (grid) grid->masterTop();
  else knl->top();
  if (tab) tab->ScrollJL();
  ShowPage();
}

void TFXViewForm::LastPage() {
  if (!knl) return;
  if (grid) grid->masterBottom();
  else knl->bottom();
  if (tab) tab->ScrollJL();
  ShowPage();
}

void TFXViewForm::StepPage(int n) {
  if (!knl) return;
  // Both calls return nonzero when the move would pass the first or last page; the page then stays
  // as it was.
  const int rc = grid ? grid->masterSkip(n) : knl->skipUnit(n);
  if (rc != 0) {
    ui::errorBeep();
    return;
  }
  if (tab) tab->ScrollJL();
  ShowPage();
}

void TFXViewForm::ToolbarButton971Click() {
  if (!knl) return;
  // Painting is held while the chart form is open, and the grid repaints once when it closes.
  if (grid) ++grid->paintLock;
  ShowFXChartForm(knl->dataFile);
  if (grid) {
    --grid->paintLock;
    grid->repaintAll();
  }
}

void TFXViewForm::ToolbarButton972Click() { ShowStatViewForm(registry); }

void TFXViewForm::ToolbarButton973Click() { showTurnForm(); }

void TFXViewForm::PrintButtonClick() {
  if (tab) showPrintTabForm(tab, CurDiskTab, this);
}

void TFXViewForm::CloseButtonClick() { close(); }

void ShowFXViewForm(Data4* registryHolder) {
  Field4* pageRow = registryHolder ? d4field(registryHolder, "PAGEROW") : nullptr;
  // A registry without PAGEROW gives 0 rows, which PrepareView refuses with a message.
  ViewRowCount = pageRow ? static_cast<int>(f4long(pageRow)) : 0;
  {
    TFXViewForm form(QApplication::activeWindow(), registryHolder, ViewRowCount);
    if (form.PrepareView() == 1) {
      // ResultViewMode is set only for the modal run, after preparation has already loaded the
      // layout.
      ResultViewMode = 1;
      form.exec();
    }
  }
  if (CurDiskTab) CurDiskTab->releaseAll();
  ResultViewMode = 0;
}

}  // namespace quelvora
