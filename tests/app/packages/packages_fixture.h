#pragma once
// Two installations on one machine: a lower one (level B, unit 110000000)
// whose upward report of C10201 period 2 is made by the landed road from
// its base totals, and a higher one (level A) whose comprehensive unit
// 110100000 has its own rows. Only one of them is the program's
// installation at a time. Packages, drive letters and TUVO5.ini live in a
// directory of their own that outlives both.
#include "../browse/browse_fixture.h"

#include "app/direct_report/direct_stores.h"
#include "app/up_report/up_report.h"
#include "data/system/file_helpers.h"
#include "exchange/pack/data_pack_form.h"
#include "exchange/receive/unpack_direct.h"
#include "exchange/receive/unpack_report_form.h"
#include "platform/os/settings.h"
#include "support/scoped_env.h"
#include "tables/period_files/period_paths.h"

#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <fstream>
#include <map>

namespace packagestest {

using namespace browsetest;
using testsupport::SeamEvent;

constexpr const char* Lower = "110000000";

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file under dir (TEMP left out) with its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string p = e.path().string();
    if (e.is_regular_file() && p.find("/TEMP/") == std::string::npos) out[p] = readBytes(p);
  }
  return out;
}

struct Shared {
  QTemporaryDir dir;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", dir.path().toStdString() + "/config"};
  std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

inline testsupport::InstallationSpec lowerSpec() {
  auto s = totalsSpec();
  s.unitName = gb("下级统计站");
  return s;
}
inline testsupport::InstallationSpec higherSpec() {
  auto s = totalsSpec();
  s.level = 'A';
  s.unitCode = "100000000";
  s.unitName = gb("上级统计局");
  return s;
}

// The lower installation with its upward report made and checked.
struct LowerSite : Totals {
  LowerSite() : Totals(lowerSpec()) {
    baseTotalsMade(*this);
    EXPECT_EQ(zemb::compTotalRun(compJob()), zemb::TotalOutcome::Written);
    const PeriodPaths paths = *periodPathsOf(dataDir(), T, P);
    const TableShape shape = tableShapeOf(table(T));
    zemb::UpReportJob job;
    job.paths = &paths;
    job.shape = &shape;
    for (const repRow& r : def->repRows) job.rowLevels.push_back(r.rowLevel);
    job.ownLevel = 'B';
    EXPECT_EQ(zemb::writeUpReport(job), zemb::UpReportOutcome::Written);
    def->releaseAll();
    setTabStat(T, P, statReportChecked, 1);  // the upward-report browse's check
    d4top(tableList);
  }
  // Runs the package window over the table list; act drives it.
  void pack(std::function<void(package::TDataPackForm*)> act, bool viewExpected = true) {
    TCBGrid grid;
    grid.SetDataFile(tableList);
    testsupport::whenModal<package::TDataPackForm>(act);
    if (viewExpected)
      testsupport::whenModal<package::TViewPackForm>([](package::TViewPackForm* v) { v->OKButton->click(); });
    package::ShowReportPackForm(&grid);
  }
  void packTo(const std::string& path) {
    pack([path](package::TDataPackForm* f) {
      f->inputPath->setText(QString::fromStdString(path));
      f->PackButton->click();
    });
  }
  // Packs the base direct-report store to path, refreshed as the hub does.
  void packBaseDirectTo(const std::string& path) {
    TCBGrid grid;
    grid.SetDataFile(tableList);
    testsupport::whenModal<package::TDataPackForm>([&](package::TDataPackForm* f) {
      f->inputPath->setText(QString::fromStdString(path));
      f->PackButton->click();
    });
    testsupport::whenModal<package::TViewPackForm>([](package::TViewPackForm* v) { v->OKButton->click(); });
    package::ShowBaseDirectPackForm(&grid, [](const std::string& period, const std::string& year,
                                              const std::string& unit) { zemb::refreshSDCForPack(period, year, unit); });
  }
};

// The higher installation: the comprehensive unit chosen and entered.
struct HigherSite : Totals {
  HigherSite() : Totals(higherSpec()) {
    choose(zemb::UnitKind::Comp);
    enter("MDATA.DBF", C1, {{"100", "200"}, {"300", "400"}, {"500", "600"}});
    set("MDATA1.DBF", C1, "RS", "10");
    compute("MDATA1.DBF", "MDATA.DBF", "MSELE.DBF", "MA01", 3);
  }
  // Shows the package at path in the receive window and unpacks it; -1
  // when the window cannot open or the package is not shown.
  int receive(const std::string& path, const QString& code = {}) {
    receive::TUnpackReportForm form;
    if (form.Init(0) != 1) return -1;
    form.inputPath->setText(QString::fromStdString(path));
    if (form.ShowPackage() != 1) return -1;
    if (!code.isNull()) form.unitCode->setText(code);
    form.UnpackButton->click();
    return form.unpackDone;
  }
};

// Shows a package in the base direct-report receive window and unpacks it;
// -1 when the window cannot open or the package is not shown.
inline int receiveBase(const std::string& pak) {
  receive::TUnpackBase form;
  if (form.Init(1) != 1) return -1;
  form.inputPath->setText(QString::fromStdString(pak));
  if (form.ShowPackage() != 1) {
    EXPECT_EQ(d4recCount(form.contentList()), 0);
    return -1;
  }
  form.UnpackButton->click();
  return form.unpackDone;
}

}  // namespace packagestest
