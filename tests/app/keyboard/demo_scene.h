#pragma once
// The demo installation in a private directory (its settings directory
// beside it), with the table list open on a table as the main window holds
// it, and a scripted seam.
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "support/demo/demo_installation.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace keyboardtest {

// The demo installation with the table list open on a table, as the main
// window holds it.
struct Demo {
  QTemporaryDir tmp;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.path().toStdString() + "/config"};
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::string root = tmp.path().toStdString() + "/inst";
  Code4 settings;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> def;
  std::unique_ptr<TCBGrid> tableGrid;

  explicit Demo(const char* table) {
    EXPECT_TRUE(testsupport::writeDemoInstallation(root));
    EXPECT_TRUE(os::setInstPath(root));
    instPathBuffer = root;
    EXPECT_TRUE(initSystem());
    tableList = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
    def = std::make_unique<diskTab>(tableList);
    CurDiskTab = def.get();
    tableGrid = std::make_unique<TCBGrid>();
    tableGrid->SetDataFile(tableList);
    for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1))
      if (text::trim(d4fieldJ(tableList, 1)->str()) == table) break;
    def->readTableRow();
  }
  ~Demo() {
    tableGrid.reset();
    if (CurDiskTab == def.get()) CurDiskTab = nullptr;
    def.reset();
    code4close(&settings);
  }
};

}  // namespace keyboardtest
