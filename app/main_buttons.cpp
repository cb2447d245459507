/*
 * Fills the table of the main window's twelve launcher buttons (object name and caption) and
 * builds the launcher array with one lambda per button, indexed by MainButtonId. Each lambda hands
 * its feature what that feature takes: the table grid, the table list, nothing at all, or the
 * filter texts kept on the form.
 */
#include "app/main_buttons.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/between_check/between_check.h"
#include "app/browse/comp_input.h"
#include "app/direct_report/direct_hubs.h"
#include "app/input/input_window.h"
#include "app/totals/base_total.h"
#include "app/totals/comp_total.h"
#include "app/units/unit_choice_form.h"
#include "app/up_report/up_report.h"
#include "app/zemb_form.h"
#include "data/grid/cb_grid.h"
#include "exchange/pack/data_pack_form.h"
#include "exchange/receive/unpack_report_form.h"

namespace zemb {

// The entries follow the order of MainButtonId, one for each id before launcherButtonCount.
const std::array<MainButtonInfo, launcherButtonCount> mainButtons = {{
    {"ChoiceBaseButton", "&W.选基层单位"},
    {"BaseInputButton", "&D.基层表处理"},
    {"BaseTotalButton", "&H.基层表汇总"},
    {"ChoiceCompButton", "&L.选综合单位"},
    {"CompInputBtton", "&T.综合表处理"},
    {"CompTotalButton", "&R.综合表汇总"},
    {"MakeUpREPButton", "&U.生成上报表"},
    {"BTCheckButton", "&K.表间校核"},
    {"CompPackButton", "&P.数据上报"},
    {"CompReceiveButton", "&G.数据接收"},
    {"ZhiBaoButton", "&J.基层直报表"},
    {"CompZhibaoButton", "&Z.综合直报表"},
}};

namespace {

// Runs an aggregation on the main window's filter texts.
void withFilters(TZEMBForm& form, void (*run)(TCBGrid*, TotalFilters&)) {
  // The form's four filter texts are copied into a TotalFilters that the feature may change, and
  // the results are written back to the form. The next aggregation started from this form then
  // begins from those values.
  TotalFilters filters{form.cellFilter, form.classFilter, form.unitFilter, form.filterNote};
  run(form.tableGrid, filters);
  form.cellFilter = filters.cell;
  form.classFilter = filters.classification;
  form.unitFilter = filters.unitCode;
  form.filterNote = filters.note;
}

}  // namespace

Launchers programLaunchers() {
  Launchers launchers{};
  launchers[btChoiceBase] = [](TZEMBForm& form) { runBaseChoice(form.tableGrid); };
  launchers[btChoiceComp] = [](TZEMBForm& form) { runCompChoice(form.tableGrid); };
  launchers[btBaseInput] = [](TZEMBForm& form) {
    // The table list follows the grid's current row.
    if (form.tableGrid) form.tableGrid->setRecNo();
    runBaseInput(form.tableList);
  };
  launchers[btBaseTotal] = [](TZEMBForm& form) { withFilters(form, runBaseTotal); };
  launchers[btCompInput] = [](TZEMBForm& form) {
    // As for base input, the grid's row is synced before the feature starts, even though
    // runCompInput takes no argument.
    if (form.tableGrid) form.tableGrid->setRecNo();
    runCompInput();
  };
  launchers[btCompTotal] = [](TZEMBForm& form) { withFilters(form, compTotal); };
  launchers[btMakeUpREP] = [](TZEMBForm& form) {
    if (form.tableGrid) form.tableGrid->setRecNo();
    makeUpReport();
  };
  // betweenCheck, like runBaseInput, receives the table list rather than the grid.
  launchers[btBTCheck] = [](TZEMBForm& form) { betweenCheck(form.tableList); };
  launchers[btCompPack] = [](TZEMBForm& form) { package::ShowReportPackForm(form.tableGrid); };
  launchers[btCompReceive] = [](TZEMBForm& form) { receive::ShowUnpackReportForm(form.tableGrid); };
  launchers[btZhiBao] = [](TZEMBForm& form) { withFilters(form, runSDCForm); };
  launchers[btCompZhibao] = [](TZEMBForm& form) { runMSDCForm(form.tableGrid); };
  return launchers;
}

}  // namespace zemb
