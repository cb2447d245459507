/*
 * Builds the two direct-report hub dialogs. Each shows the main window's table list in a grid with
 * every column locked, and offers buttons that act on the current table and a period asked for on
 * each press. TDirectHub builds the shared frame. Each subclass constructor adds its buttons
 * through addButton and must end with layOut, which adds the close button and the group and outer
 * layouts. Every button takes the table to the grid's row before its action and adjusts the grid
 * after it. runHub runs a hub modally and restores the shared table's record afterwards.
 * clearStore empties a store and its optional twin through staged files, so that both change or
 * neither does.
 */
#include "app/direct_report/direct_hubs.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)

#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_form.h"
#include "app/input/input_window.h"
#include "app/totals/direct_total.h"
#include "app/zemb_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/code_table.h"
#include "data/grid/fit_columns.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "exchange/pack/data_pack_form.h"
#include "exchange/receive/unpack_direct.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_paths.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

namespace {

void beepAndShow(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// The current table's code and the period asked for it; period 0 when no
// table is current or the period dialog gave none.
struct TablePeriod {
  std::string code;
  // Zero doubles as "nothing chosen", so callers test it before using code.
  int period = 0;
};

TablePeriod currentTablePeriod() {
  diskTab* def = CurDiskTab;
  if (!def) return {};
  // The row is reread before the code is taken; its first letter selects the periods choosePeriod
  // offers.
  def->readTableRow();
  if (def->code.empty()) return {};
  return {def->code, choosePeriod(def->code[0])};
}

// Empties the store (and its twin when present) of the current table's
// period after the question.
void clearStore(const char* store, const char* twin, const QString& missing, const QString& question) {
  const TablePeriod tp = currentTablePeriod();
  if (tp.period == 0) return;
  const auto dir = periodDirOf(dataDir(), tp.code, tp.period);
  // A missing period directory ends the call without a message.
  if (!dir) return;
  const std::string storePath = os::resolveCase(*dir + store);
  const std::string twinPath = os::resolveCase(*dir + twin);
  // Only a missing main store is reported; the twin is optional and skipped below when absent.
  if (!os::fileExists(storePath)) return beepAndShow(missing);
  ui::errorBeep();
  // Any answer but the first button leaves the files untouched.
  if (askConfirm(question, QStringLiteral("是"), QStringLiteral("否")) != 1) return;

  // The emptied files are made beside the stores and renamed over them
  // together, so a file that cannot be written leaves both as they were.
  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  StagedFiles staged(settings);
  bool ok = true;
  for (const std::string& path : {storePath, twinPath}) {
    // After the first failure the remaining file is skipped, so one message appears and nothing is
    // committed.
    if (!ok || (path == twinPath && !os::fileExists(path))) continue;
    Data4* old = StagedFiles::writable(path) ? openQuietly(settings, path) : nullptr;
    // The staged empty file takes the old file's field layout; the old file is closed right after.
    ok = old && staged.stage(path, Field4info(*old)) != nullptr;
    d4close(old);
    if (!ok) beepAndShow(QStringLiteral("文件%1不能写入!").arg(text::pathText(path)));
  }
  // Commit renames the staged files over both stores; when it fails, both stores keep their data.
  if (ok && !staged.commit()) beepAndShow(QStringLiteral("直报数据不能清空,原有数据未改变!"));
}

}  // namespace

// ---- The hub window --------------------------------------------------------

TDirectHub::TDirectHub(TCBGrid* tableGrid, QWidget* owner) : QDialog(owner), tableGrid_(tableGrid) {
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(780, 420);
  groupBox = new QGroupBox(QStringLiteral("请选择报表"), this);
  Panel = new QWidget(groupBox);
  Panel->setObjectName("Panel");
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  column_ = new QWidget(groupBox);
  new QVBoxLayout(column_);
  column_->layout()->setContentsMargins(0, 0, 0, 0);
  bottom_ = new QWidget(this);
  new QHBoxLayout(bottom_);
  bottom_->layout()->setContentsMargins(0, 0, 0, 0);
  static_cast<QHBoxLayout*>(bottom_->layout())->addStretch();
}

// inGroup puts the button in the column beside the grid, otherwise in the bottom row before the
// close button.
QPushButton* TDirectHub::addButton(const char* caption, bool inGroup, std::function<void()> run) {
  QWidget* holder = inGroup ? column_ : bottom_;
  auto* b = new QPushButton(QString::fromUtf8(caption), holder);
  holder->layout()->addWidget(b);
  connect(b, &QPushButton::clicked, this, [this, run = std::move(run)] {
    // The action runs with the table file on the grid's row; afterwards the grid is adjusted to
    // whatever the action changed.
    if (grid && grid->dataFile) grid->setRecNo();
    run();
    if (grid && grid->dataFile) grid->Adjust();
  });
  return b;
}

void TDirectHub::layOut() {
  // The stretch keeps the grouped buttons at the top, so layOut must follow every addButton call.
  static_cast<QVBoxLayout*>(column_->layout())->addStretch();
  auto* group = new QHBoxLayout(groupBox);
  group->addWidget(Panel, 1);
  group->addWidget(column_);
  CloseButton = new QPushButton(QStringLiteral("&X. 关闭"), bottom_);
  bottom_->layout()->addWidget(CloseButton);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  auto* form = new QVBoxLayout(this);
  form->addWidget(groupBox, 1);
  form->addWidget(bottom_);
}

int TDirectHub::prepare() {
  // The hub's grid uses the main window's table file itself, so moving in it moves that table's
  // record, which runHub restores.
  Data4* tables = tableGrid_ ? tableGrid_->dataFile : nullptr;
  grid = new TCBGrid(Panel);
  grid->setObjectName("grid");
  Panel->layout()->addWidget(grid);
  if (tables) {
    grid->SetDataFile(tables);
    for (int column = 3; column <= 5; ++column) grid->setEnum(column, tableListCodes(column));
    for (int column = 1; column <= 6; ++column) grid->Lock(column);
    // The hub opens on the main window's current table.
    const long at = d4recNo(tables);
    grid->First();
    // Example: with the main table on record 4, First then MoveBy(3) lands on the fourth row.
    if (at > 1) grid->MoveBy(at - 1);
    fitWindowToGridColumns(*this, *grid);
  }
  // Returns 1 even without a table; the grid then stays empty.
  return 1;
}

TSDCForm::TSDCForm(TCBGrid* tableGrid, TotalFilters& filters, QWidget* owner) : TDirectHub(tableGrid, owner) {
  setWindowTitle(QStringLiteral("基层直报数据处理"));
  getBaseData = addButton("&T.基层数据转入", true, [] {
    const TablePeriod tp = currentTablePeriod();
    if (tp.period) fillSDC(tp.code, tp.period);
  });
  viewSDC = addButton("&V.直报数据浏览", true, [] {
    if (const int period = currentTablePeriod().period) runSDCView(period);
  });
  changeCORP = addButton("&G.修改单位属性", true, [] {
    if (const int period = currentTablePeriod().period) runSlist(period);
  });
  // filters is captured by reference; it outlives the hub because runHub runs it modally inside
  // runSDCForm.
  baseTotal = addButton("&O.直报数据汇总", true, [&filters] {
    const int period = currentTablePeriod().period;
    if (period && CurDiskTab) {
      directTotal(*CurDiskTab, period, filters);
      // Releases what directTotal loaded into the table definition.
      CurDiskTab->releaseAll();
    }
  });
  clearSDC = addButton("&C.清空直报数据", true, [] { clearSDCData(); });
  TurnToBaseButton = addButton("&B.直报转到基层", true, [] {
    if (CurDiskTab) sdcToBase(*CurDiskTab);
  });
  // The receive and pack forms get the hub's grid, which is over the shared table.
  getBase = addButton("&R.直报表接收", false, [this] { receive::ShowUnpackBaseForm(grid); });
  reportBase = addButton("&P.直报表上报", false, [this] {
    package::ShowBaseDirectPackForm(grid, [](const std::string& period, const std::string& year,
                                             const std::string& unit) { refreshSDCForPack(period, year, unit); });
  });
  layOut();
}

TMSDCForm::TMSDCForm(TCBGrid* tableGrid, QWidget* owner) : TDirectHub(tableGrid, owner) {
  setWindowTitle(QStringLiteral("综合直报数据处理"));
  getBaseData = addButton("&T.综合数据转入", true, [] {
    const TablePeriod tp = currentTablePeriod();
    if (tp.period) fillMDC(tp.code, tp.period);
  });
  viewSDC = addButton("&V.直报数据浏览", true, [] {
    if (const int period = currentTablePeriod().period) runMDCView(period);
  });
  clearSDC = addButton("&C.清空直报数据", true, [] { clearMDCData(); });
  getBase = addButton("&R.直报表接收", false, [this] { receive::ShowUnpackCompForm(grid); });
  reportBase = addButton("&P.直报表上报", false, [this] {
    package::ShowCompDirectPackForm(grid, [](const std::string& period, const std::string& year,
                                             const std::string& unit) { refreshMDCForPack(period, year, unit); });
  });
  layOut();
}

namespace {

// The extra arguments sit between tableGrid and owner, matching TSDCForm's (grid, filters, owner)
// and TMSDCForm's (grid, owner).
template <class Hub, class... Args>
void runHub(TCBGrid* tableGrid, Args&... args) {
  Data4* tables = tableGrid ? tableGrid->dataFile : nullptr;
  // -1 marks "no table", so no record is restored.
  const long kept = tables ? d4recNo(tables) : -1;
  {
    Hub hub(tableGrid, args..., QApplication::activeWindow());
    if (hub.prepare() == 1) hub.exec();
  }
  // Puts the main table back on the record it stood on before the hub moved it.
  if (tables && kept > 0) d4go(tables, kept);
  if (tableGrid && tables) tableGrid->Adjust();
}

}  // namespace

void runSDCForm(TCBGrid* tableGrid, TotalFilters& filters) { runHub<TSDCForm>(tableGrid, filters); }
void runMSDCForm(TCBGrid* tableGrid) { runHub<TMSDCForm>(tableGrid); }

void clearSDCData() {
  // The base-level store pair; clearMDCData below uses the comprehensive pair.
  clearStore("SDC.DBF", "SDC1.DBF", QStringLiteral("基层直报数据不存在!"), QStringLiteral("真的要清空基层直报数据吗?"));
}

void clearMDCData() {
  clearStore("MDC.DBF", "MDC1.DBF", QStringLiteral("综合直报数据不存在!"), QStringLiteral("真的要清空综合直报数据吗?"));
}

}  // namespace zemb
