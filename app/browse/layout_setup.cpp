/*
 * Holds the layout steps shared by the entry windows, which must run in order. createLayoutControl
 * puts a new layout control on the window's panel and makes it current. loadLayout reads the
 * table's layout file into that control. embedGrid builds a grid over the window's kernel inside
 * the loaded layout, so the kernel must already be open. Each step goes through the window's tab,
 * Panel, grid and knl members.
 */
#include "app/browse/layout_setup.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/grid/cb_grid.h"
#include "data/system/messages.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zemb {

void createLayoutControl(TInputWindow& w, bool withItems) {
  w.tab = new TCBETAB(w.Panel, true);
  // The handler takes no arguments; runOtherInput works on whatever is current when the box is
  // clicked.
  if (withItems) w.tab->onItemClick = [] { runOtherInput(); };
  w.Panel->layout()->addWidget(w.tab);
  CurCBETAB = w.tab;
}

int loadLayout(TInputWindow& w, diskTab& def, const std::string& ext) {
  const std::string path = def.tableFilePath(ext);
  if (path.empty() || !os::fileExists(path)) {
    ui::errorBeep();
    showInfo(QStringLiteral("报表结构文件不存在!"));
    return 0;
  }
  // The window's control is made current again just before the load.
  CurCBETAB = w.tab;
  // Only "._AB" selects loadAB; every other extension goes through loadTAB.
  if ((ext == "._AB" ? def.loadAB() : def.loadTAB()) != 1) {
    ui::errorBeep();
    showInfo(QStringLiteral("读取报表结构失败!"));
    return 0;
  }
  return 1;
}

void embedGrid(TInputWindow& w, bool statusMarking) {
  // The control is sized to the panel before GetRect, so the layout's areas are measured at that
  // size.
  w.tab->resize(w.Panel->size());
  w.tab->GetRect();
  w.grid = new TCBGrid();
  w.grid->lsRaised = false;
  w.grid->SetOptions(w.grid->Options() | goEditing | goAlwaysShowEditor);
  w.grid->SetKnl(w.knl.get());
  w.grid->updateStat = statusMarking ? 1 : 0;
  // When the layout cannot host the grid, the grid is deleted and w.grid left null; prepare checks
  // for this before using it.
  if (!w.tab->autoMakeCompTable(w.grid)) {
    delete w.grid;
    w.grid = nullptr;
  }
  // The layout's fixed-text table becomes the current set of no-meaning cells.
  setCurrentNoMeaningCells(&w.tab->fixTextTable());
  w.tab->show();
}

}  // namespace zemb
