#pragma once
// A client work tree made the way the control makes it: the control form
// logs on to the fake server and runs the analysis initialisation, which
// brings the demo installation's year 2002 and its list of years into the
// box BOX1. The modal forms of the analysis tables are then driven from
// the test through whenModal.
#include "analysis/control/quelvora_form_x.h"
#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fxreg_form.h"
#include "exchange/buffer/mw_buffer.h"
#include "support/dbf_peer_read.h"
#include "support/dbf_tables.h"
#include "support/demo/demo_installation.h"
#include "support/fake_app_server.h"
#include "support/modal.h"
#include "support/mw_records.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "support/zip_archive.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>

#include <filesystem>
#include <string>

namespace fxtest {

namespace fs = std::filesystem;

using testsupport::mwRecords;

// The archive the server sends for the box: the demo year and its year list.
inline const std::string& initArchive() {
  static QTemporaryDir dir;
  static const std::string zip = [] {
    const std::string root = dir.path().toStdString() + "/demo";
    testsupport::writeDemoInstallation(root);
    testsupport::ZipEntries entries = testsupport::treeEntries(root + "/2002", "2002/");
    for (auto& e : testsupport::treeEntries(root + "/BIN", ""))
      if (e.first == "YEAR.DBF") entries.push_back(std::move(e));
    return testsupport::makeZip(entries);
  }();
  return zip;
}

class WorkTree : public ::testing::Test {
 protected:
  WorkTree() : home_("HOME", dir_.path().toStdString()), scoped_(seam_) {
    form_.UserEdit->setText(QStringLiteral("demo"));
    form_.UserPassEdit->setText(QStringLiteral("demo"));
    form_.DataBoxEdit->setText(QStringLiteral("BOX1"));
    form_.HTTPEdit->setText(QStringLiteral("127.0.0.1:%1").arg(server_.port()));
  }
  void SetUp() override {
    form_.show();
    server_.answer("OK", mwRecords({"1"}));
    form_.LogOnButton->click();
    ASSERT_TRUE(replied(1));
    // The client reports the answer a turn of the event loop after it is
    // no longer pending: the reply handler has run once its effects show.
    ASSERT_TRUE(testsupport::waitUntil([&] { return form_.FxInitButton->isEnabled(); }));
    server_.answer("OK", mwRecords({"1", "2002"}, &initArchive()));
    form_.FxInitButton->click();
    ASSERT_TRUE(replied(2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return form_.FInitMode == 0 && form_.FxInitButton->isEnabled(); }));
    ASSERT_TRUE(fs::exists(box() + "SLIST.DBF"));
    ASSERT_TRUE(form_.FXGLButton->isEnabled());
    seam_.events.clear();
    seam_.beeps = 0;
  }
  bool replied(qsizetype n) {
    return testsupport::waitUntil(
        [&] { return !form_.AppSrvClient1->Pending() && server_.requests().size() >= n; });
  }
  // Writes the box's registry with these records (all twelve fields, texts GB2312).
  void writeRegistry(const std::vector<std::vector<std::string>>& rows) const {
    testsupport::writeDbf(box() + "FXREG.DBF",
                          {{"TABNO", 'C', 6}, {"TABNAME", 'C', 40}, {"DSOURCE", 'C', 1}, {"BL", 'C', 1},
                           {"JL", 'C', 1}, {"GETDATA", 'C', 1}, {"GETDATE", 'C', 20}, {"BLNUM", 'N', 5},
                           {"JLNUM", 'N', 5}, {"PAGEROW", 'N', 5}, {"SORTMODE", 'C', 1}, {"HAVETOTAL", 'C', 1}},
                          rows);
    for (const auto& r : rows) fs::create_directories(box() + r[0]);
  }
  // Runs act in the registry form opened by the control form's button, then closes it.
  template <typename F>
  void withRegistry(F act) {
    bool shown = false;
    testsupport::whenModal<quelvora::TFXRegForm>([&](quelvora::TFXRegForm* f) {
      shown = true;
      act(f);
      f->CloseButton->click();
    });
    form_.FXGLButton->click();
    EXPECT_TRUE(shown);
  }
  // Opens the form a button of the registry opens (open clicks it there),
  // waits until it is the active window, where typing reaches a grid's
  // editor, and runs act in it. True when the form was shown.
  template <class Form, class Open, class Act>
  bool withActiveForm(Open open, Act act) {
    bool reached = false;
    withRegistry([&](quelvora::TFXRegForm* reg) {
      testsupport::whenModal<Form>([&](Form* f) {
        reached = true;
        EXPECT_TRUE(testsupport::waitUntil([f] {
          f->activateWindow();
          return f->isActiveWindow();
        }));
        act(f);
      });
      open(reg);
    });
    return reached;
  }
  // <work>/BOX1/
  std::string box() const { return dir_.path().toStdString() + "/QZStat/Remote/BOX1/"; }
  std::vector<std::vector<std::string>> registry() const { return testsupport::peerRecords(box() + "FXREG.DBF"); }
  // The analysis-table directories of the box, sorted.
  std::vector<std::string> tableDirs() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(box()))
      if (e.is_directory() && e.path().filename() != "2002") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  QTemporaryDir dir_;
  testsupport::ScopedEnv home_;
  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  testsupport::FakeAppServer server_;
  quelvora::TQuelvoraFormX form_;
};

}  // namespace fxtest
