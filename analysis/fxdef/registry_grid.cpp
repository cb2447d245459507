/*
 * Opens a data box's analysis registry and builds the grid that lists it. A box name that fails
 * isDataBoxName gets the same beep and message as a registry that cannot be opened.
 */
#include "analysis/fxdef/registry_grid.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fx_registry.h"
#include "data/grid/cb_grid.h"
#include "data/grid/code_table.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QLayout>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

namespace quelvora {

Data4* openRegistryOrSay(Code4& settings, const std::string& box) {
  // The name check comes first, so a bad box name never reaches makeWorkPath.
  Data4* reg = isDataBoxName(box) ? openFxRegistry(settings, makeWorkPath(box) + "/") : nullptr;
  if (!reg) {
    ui::errorBeep();
    showInfo(QStringLiteral("请先运行分析初始化!"));
  }
  return reg;
}

TCBGrid* makeRegistryGrid(QWidget* panel, Data4* registry) {
  auto* grid = new TCBGrid(panel);
  grid->setObjectName("grid");
  panel->layout()->addWidget(grid);
  grid->SetDataFile(registry);
  // The code tables are static, so each is built once for all grids; columns 4 and 5 share the
  // same codes.
  static CodeTable sources{{"1", "基层表"}, {"2", "综合表"}, {"3", "基层直报表"}, {"4", "综合直报表"}};
  static CodeTable built{{" ", "未建好"}, {"1", "建  好"}};
  static CodeTable fetched{{" ", "未提取"}, {"1", "已提取"}};
  grid->setEnum(3, sources.codes());
  grid->setEnum(4, built.codes());
  grid->setEnum(5, built.codes());
  grid->setEnum(6, fetched.codes());
  // Clearing both flags keeps cells from opening an editor, leaving the grid for choosing records
  // only.
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  grid->top();
  return grid;
}

}  // namespace quelvora
