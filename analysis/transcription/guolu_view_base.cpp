#include "analysis/transcription/guolu_view_base.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "analysis/environment/remote_env.h"
#include "analysis/stats/result_rows.h"
#include "analysis/stats/stat_view_form.h"
#include "analysis/transcription/guolu_layout.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"

#include <QLayout>

#include <exception>

namespace quelvora {

int guoluPeriodRows(const std::string& tableCode, int totalsFlag) {
  int rows = 1;
  switch (tableCode.empty() ? ' ' : tableCode[0]) {
    case 'B': rows = 2; break;
    case 'C': rows = 4; break;
    case 'D': rows = 12; break;
    default: rows = 1; break;
  }
  return rows + (totalsFlag ? 1 : 0);
}

TGuoluViewBase::TGuoluViewBase(QWidget* owner, int rows, int row, int totals)
    : TFXViewForm(owner, nullptr, rows), rowNumber(row), totalsFlag(totals) {}

void TGuoluViewBase::ToolbarButton972Click() {
  if (!knl || !knl->dataFile) return;
  // By period every page is one unit: its key picks the page's rows.
  std::string page;
  if (byPeriod_ && knl->unitList && d4recNo(knl->unitList) >= 1 && d4recNo(knl->unitList) <= d4recCount(knl->unitList))
    page = text::trim(d4fieldJ(knl->unitList, 1)->str());
  if (byPeriod_ && page.empty()) return;
  ShowStatViewForm(transcriptionDataRows(knl->dataFile, page, byPeriod_ && totalsFlag != 0));
}

int TGuoluViewBase::prepareTranscription(bool byPeriod) {
  byPeriod_ = byPeriod;
  try {
    if (!CurDiskTab) return 0;
    tab = new TCBETAB(Panel, true);
    tab->setObjectName("tab");
    Panel->layout()->addWidget(tab);
    tab->init();
    CurCBETAB = tab;

    // A plain kernel whose columns start at field 5; their display formats
    // come from the table's own columns, by name.
    knl = new INPUTKnl;
    knl->firstDataField = 5;
    curKnl = knl;
    CurDiskTab->readTableRow();
    if (byPeriod) {
      rowsPerPage = guoluPeriodRows(CurDiskTab->code, totalsFlag);
      ViewRowCount = rowsPerPage;
      CurDiskTab->readTableRow();
    }
    installTableColumnFormats();
    ownFormats_ = true;
    totalPath = os::resolveCase(os::joinPath(getWorkDir(), "VTTAL.DBF"));
    selePath = os::resolveCase(os::joinPath(getWorkDir(), "VMSELE.DBF"));
    if (knl->open(std::string(), totalPath, selePath, "MA01", rowsPerPage) != 1) return 0;

    const std::string layout = CurDiskTab->tableFilePath(".TAB");
    if (layout.empty() || !os::fileExists(layout)) {
      ui::errorBeep();
      showInfo(QStringLiteral("报表结构文件不存在!"));
      return 0;
    }
    ResultViewMode = 1;
    if (CurDiskTab->loadTAB() != 1) return 0;
    removeItemBoxes(*tab);
    tab->resize(Panel->size());
    clearBoxesBelowTable(*tab, byPeriod);
    grid = new TCBGrid();
    grid->lsRaised = false;
    grid->SetKnl(knl);
    if (!tab->autoMakeGuoLuTable(grid, rowsPerPage - 1)) {
      // The layout control has said why; the view still opens on the layout.
      delete grid;
      grid = nullptr;
    }
    showTranscribedRow(*tab, transcribedRowName(rowNumber));
    CurDiskTab->releaseAll();
    ResultViewMode = 1;
    if (byPeriod) {
      // The kernel stands on its first unit already: no first-page step.
      tab->ScrollJL();
      ShowPage();
    } else {
      FirstPage();
    }
    tab->show();
    tab->draw();
    return 1;
  } catch (const std::exception& e) {
    showInfo(QString::fromLocal8Bit(e.what()));
    return 0;
  }
}

}  // namespace quelvora
