#pragma once
// The ZEMB forms with a single border and no border icons, as the table
// the border-icon tests walk (on the offscreen platform and on the display).
#include "app/input/input_settings.h"
#include "data/grid/print_grid_form.h"
#include "data/system/message_form.h"
#include "data/system/meter_form.h"
#include "exchange/pack/data_pack_form.h"
#include "support/border_icons.h"
#include "tables/control/set_cell_border_form.h"
#include "tables/print/set_page_form.h"
#include "tables/transfer/turn_form.h"

#include <vector>

namespace keyboardtest {

// packList: the list 打包成功报表浏览 shows (any open table).
inline std::vector<testsupport::BorderlessRow> borderlessForms(Data4* packList) {
  using testsupport::makeForm;
  return {
      {"提示信息", makeForm<TMessageForm>(nullptr)},
      {"MeterForm", makeForm<TMeterForm>(nullptr)},
      {"数据打印", makeForm<TPrintGridForm>(nullptr)},
      {"设置表格单元边框线形", makeForm<TSetCellBorderForm>(nullptr)},
      {"打印报表", makeForm<TSetPageForm>(3, true, 2, nullptr)},
      {"数据转入转出", makeForm<TTurnForm>(nullptr, nullptr)},
      {"报表录入的基本设置", makeForm<zemb::TInputSetForm>(nullptr)},
      {"打包成功报表浏览", makeForm<package::TViewPackForm>(packList, nullptr)},
  };
}

}  // namespace keyboardtest
