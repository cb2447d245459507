#pragma once
// An installation built from a plan in a temporary directory and opened as
// the program opens it: the install directory and the system record set, the
// working year's table list open in the fixture's settings with a table
// definition over it. Header-only: its users link the data and table
// libraries it calls.
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "support/installation.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

struct OpenInstallation {
  QTemporaryDir tmp;
  Installation inst;
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  Code4 settings;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> def;
  bool published = false;

  // publish: the definition becomes the current one (CurDiskTab) for the
  // fixture's life, as a data window makes it.
  explicit OpenInstallation(const InstallationSpec& plan, bool publish) : published(publish) {
    EXPECT_TRUE(buildInstallation(tmp.path().toStdString(), plan, &inst));
    instPathBuffer = inst.root;
    EXPECT_TRUE(initSystem());
    settings.errOpen = 0;
    tableList = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
    def = std::make_unique<diskTab>(tableList);
    if (published) CurDiskTab = def.get();
  }
  ~OpenInstallation() {
    if (published) CurDiskTab = nullptr;
    def.reset();
    code4close(&settings);
  }
  OpenInstallation(const OpenInstallation&) = delete;
  OpenInstallation& operator=(const OpenInstallation&) = delete;
};

}  // namespace testsupport
