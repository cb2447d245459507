// The read-only variants of the data-entry window: the browses of the
// direct-report stores of a period and the base data of the yearly report.
#include "app/input/input_window.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/kernel_open.h"
#include "app/input/unit_status.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "data/system/process_values.h"
#include "data/system/record_copy.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/period_files/period_file_build.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/period_paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

namespace {

void refuse(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

bool layoutMissing(const diskTab& def) {
  const std::string layout = def.tableFilePath(".TAB");
  return layout.empty() || !os::fileExists(layout);
}

// What tells the two stores apart.
struct Store {
  const char* data;   // the store
  const char* items;  // its supplementary items
  const char* list;   // the unit list made from it
  const char* code;   // the unit code field and key
  const char* name;   // the unit name field
  int firstDataField;  // when the store has no LN field
};

const Store baseStore{"sdc.dbf", "sdc1.dbf", "sdcsele.dbf", "SA01", "SA02", 5};
const Store compStore{"mdc.dbf", "mdc1.dbf", "mdcsele.dbf", "MA01", "MA02", 5};

// The unit list of a store: one record per unit (every rows-th record of
// the store), each marked "2". Written beside the store and renamed over
// the old list. False when it cannot be written.
bool makeStoreUnitList(const std::string& storePath, const std::string& listPath, const Store& s, int rows) {
  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  settings.errOpen = 0;
  Data4* store = d4open(settings, storePath.c_str());
  if (!store || settings.errorCode < 0) {
    d4close(store);
    error4set(&settings, 0);
    return false;
  }
  Field4info fields;
  fields.add(s.code, 'C', 9, 0);
  fields.add(s.name, 'C', 30, 0);
  fields.add("STAT", 'C', 1, 0);
  const bool ok = replaceDataFile(settings, listPath, fields, [&](Data4* list) {
    appendByName(store, list, QStringLiteral("正在初始化..."), rows);
    for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1))
      if (d4fieldJ(list, 3)->assign("2") < 0) return false;
    return settings.errorCode >= 0;
  });
  d4close(store);
  error4set(&settings, 0);
  return ok;
}

// The field after LN: where the store's columns begin.
int storeFirstDataField(const std::string& storePath, const Store& s) {
  Code4 settings;
  settings.autoOpen = 0;
  settings.errOpen = 0;
  Data4* store = d4open(settings, storePath.c_str());
  int first = s.firstDataField;
  if (store && settings.errorCode >= 0) {
    const int ln = d4fieldNumber(store, "LN");
    if (ln >= 1) first = ln + 1;
  }
  d4close(store);
  error4set(&settings, 0);
  return first;
}

// The browse of one store; comp: the comprehensive store.
int prepareStore(TInputWindow& w, diskTab& def, bool comp) {
  const Store& s = comp ? compStore : baseStore;
  w.offers = {.typing = false, .computing = false, .checking = false, .choosingUnit = true};
  if (comp) BaseTableMode = 0;
  w.def = &def;
  CurDiskTab = &def;
  installTableColumnFormats();
  def.readTableRow();
  const auto dir = periodDirOf(dataDir(), def.code, w.period);
  if (!dir) return 0;
  const std::string storePath = os::resolveCase(*dir + s.data);
  if (!os::fileExists(storePath)) {
    refuse("无直报库");
    return 0;
  }
  const int rows = comp ? def.rowCount : (def.baseKind == '2' ? def.rowCount : 1);
  const std::string listPath = os::resolveCase(*dir + s.list);
  if (!makeStoreUnitList(storePath, listPath, s, rows)) {
    refuse("直报单位列表不能建立!");
    return 0;
  }
  w.knl = std::make_unique<INPUTKnl>();
  curKnl = w.knl.get();
  w.knl->firstDataField = storeFirstDataField(storePath, s);
  w.knl->firstItemField = 3;
  const std::string items = os::resolveCase(*dir + s.items);
  if (!openKernel(*w.knl, {def.itemCount > 0 && os::fileExists(items) ? items : std::string(), storePath, listPath},
                  s.code, rows, QStringLiteral("无直报库")))
    return 0;

  if (layoutMissing(def)) {
    refuse("报表结构文件不存在!");
    return 0;
  }
  w.tab = new TCBETAB(w.Panel, true);
  w.Panel->layout()->addWidget(w.tab);
  CurCBETAB = w.tab;
  if (def.loadTAB() != 1) {
    refuse("读取报表结构失败!");
    return 0;
  }
  w.tab->resize(w.Panel->size());
  w.tab->GetRect();
  w.grid = new TCBGrid();
  w.grid->lsRaised = false;
  w.grid->SetKnl(w.knl.get());
  const bool embedded = comp || def.baseKind != '1' ? w.tab->autoMakeCompTable(w.grid) : w.tab->autoMakeBaseTable(w.grid);
  if (!embedded) {
    delete w.grid;
    w.grid = nullptr;
  }
  setCurrentNoMeaningCells(&w.tab->fixTextTable());
  w.firstUnit();  // the box shows the unit's name
  w.tab->show();
  w.tab->draw();
  return 1;
}

// Shows a prepared window modally; comp stands for the store of the browse.
template <class Prepare>
void runWindow(int period, Prepare prepare) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  {
    TInputWindow window(QApplication::activeWindow());
    window.period = period;
    if (prepare(window, *def) == 1) {
      window.execFitted();
    }
  }
  CurDiskTab = def;
  def->releaseAll();
}

}  // namespace

void TInputWindow::applyOffers() {
  if (!offers.computing) ComputeButton->setEnabled(false);
  if (!offers.checking) EQUButton->setEnabled(false);
  if (!offers.choosingUnit) {
    UnitButton->setEnabled(false);
    unitInput->setEnabled(false);
  }
  if (offers.typing) return;
  // Neither the items nor the grid's cells take a value, and moving from
  // unit to unit marks no unit.
  if (tab) tab->onItemClick = nullptr;
  if (!grid) return;
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  grid->updateStat = 0;
  for (int c = 1; c <= grid->columnCount(); ++c) grid->Lock(c);
}

int TInputWindow::prepareSDC(diskTab& d) { return prepareStore(*this, d, false); }
int TInputWindow::prepareMDC(diskTab& d) { return prepareStore(*this, d, true); }

void runSDCView(int period) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  if (def->baseKind == '0') return refuse("此表无基层表!");
  if (layoutMissing(*def)) return refuse("报表结构文件不存在!");
  runWindow(period, [](TInputWindow& w, diskTab& d) { return w.prepareSDC(d); });
}

void runMDCView(int period) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  if (layoutMissing(*def)) return refuse("报表结构文件不存在!");
  runWindow(period, [](TInputWindow& w, diskTab& d) { return w.prepareMDC(d); });
}

void runYearBaseInput() {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  if (def->baseKind == '0') return refuse("此表无基层表!");
  if (layoutMissing(*def)) return refuse("报表结构文件不存在!");
  const auto paths = periodPathsOf(dataDir(), def->code, 0);
  long units = 0;
  if (paths && os::fileExists(paths->ssele)) {
    Code4 s;
    s.autoOpen = 0;
    units = recordCountOf(s, paths->ssele);
    code4close(&s);
  }
  if (units <= 0) return refuse("请先选择基层填报单位!");
  runWindow(0, [](TInputWindow& w, diskTab& d) {
    // The folded values are looked at as they are.
    w.offers = {.typing = false, .computing = false, .checking = true, .choosingUnit = false};
    return w.prepareBase(d);
  });
  // The status file has no flags for period 0: no table status to write.
}

}  // namespace zemb
