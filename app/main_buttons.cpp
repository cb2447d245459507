#include "app/main_buttons.h"

#include "app/units/unit_choice_form.h"
#include "app/zemb_form.h"

namespace zemb {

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

Launchers programLaunchers() {
  // Data entry, aggregation, the upward report, the inter-table check,
  // packages and the direct-report hubs are not built yet.
  Launchers launchers{};
  launchers[btChoiceBase] = [](TZEMBForm& form) { runBaseChoice(form.tableGrid); };
  launchers[btChoiceComp] = [](TZEMBForm& form) { runCompChoice(form.tableGrid); };
  return launchers;
}

}  // namespace zemb
