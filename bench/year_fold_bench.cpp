// Folding 12 monthly periods of 5,000 units x 20 rows x 30 columns (SDATA of
// 100,000 rows each) into the yearly report, beside one plain scan of the
// same twelve files through the table engine (every field of every record
// read as text). vs_ref = scan / fold; the fold may cost at most twice the
// scan (vs_ref 0.5 or more).
#include "app/year/year_fold.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "support/installation.h"
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int units = 5000;
constexpr int rows = 20;
constexpr int columns = 30;
constexpr int periods = 12;
constexpr const char* T = "D30101";

struct Year {
  QTemporaryDir dir;
  testsupport::Installation inst;
  Code4 settings;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> def;

  std::string sdata(int p) const { return inst.periodDir(T, p) + "SDATA.DBF"; }

  Year() {
    testsupport::InstallationSpec s;
    testsupport::RepDefinition rep;
    const char kinds[] = {'0', '1', '2'};
    for (int c = 1; c <= columns; ++c) {
      testsupport::RepColumnDef col;
      col.code = "A" + std::to_string(c);
      col.width = 14;
      col.yearKind = kinds[c % 3];
      rep.columns.push_back(col);
    }
    for (int r = 1; r <= rows; ++r) rep.rows.push_back({"L" + std::to_string(r), "", 0, 0, 'A', 0});
    s.tables = {{T, "yearly", '2', '1', '1', 'A', rep, rep}};
    char code[16];
    for (int k = 0; k < units; ++k) {
      std::snprintf(code, sizeof code, "%09d", k);
      s.baseUnits.push_back({code, code, code, {}});
    }
    testsupport::buildInstallation(dir.path().toStdString(), s, &inst);
    instPathBuffer = inst.root;
    initSystem();

    settings.safety = 0;
    Field4info d;
    d.add("SA01", 'C', 9);
    d.add("LN", 'N', 3);
    for (int c = 1; c <= columns; ++c) d.add(("A" + std::to_string(c)).c_str(), 'N', 14, 2);
    Data4* df = d4create(settings, sdata(1).c_str(), d);
    for (int k = 0; k < units; ++k) {
      std::snprintf(code, sizeof code, "%09d", k);
      for (int row = 1; row <= rows; ++row) {
        d4appendStart(df, 0);
        d4blank(df);
        d4fieldJ(df, 1)->assign(code);
        d4fieldJ(df, 2)->assignLong(row);
        for (int c = 1; c <= columns; ++c) d4fieldJ(df, c + 2)->assignDouble(k * 0.01 + row * 0.5 + c);
        d4append(df);
      }
    }
    d4close(df);
    for (int p = 2; p <= periods; ++p)
      std::filesystem::copy_file(sdata(1), sdata(p), std::filesystem::copy_options::overwrite_existing);
    tableList = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
    def = std::make_unique<diskTab>(tableList);
    d4top(tableList);
    def->readTableRow();
  }
};

Year& year() {
  static Year y;
  return y;
}

// The reference: one plain scan of the twelve period files through the
// table engine, every field of every record read as text.
std::size_t scanTwelvePeriods(const Year& y) {
  std::size_t bytes = 0;
  for (int p = 1; p <= periods; ++p) {
    Code4 settings;
    Data4* data = d4open(settings, y.sdata(p).c_str());
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      for (int j = 1; j <= d4numFields(data); ++j) bytes += d4fieldJ(data, j)->str().size();
    d4close(data);
  }
  return bytes;
}

// The fold's result: every unit's rows, and the twelve equal periods folded
// by each column's kind (the mean and the last value are the value, the sum
// twelve times it) for the first and the last unit.
bool foldChecks(const Year& y) {
  Code4 settings;
  Data4* data = d4open(settings, (y.inst.periodDir(T, 0) + "SDATA.DBF").c_str());
  if (!data) return false;
  bool ok = d4recCount(data) == static_cast<long>(units) * rows;
  for (int k : {0, units - 1}) {
    d4go(data, static_cast<long>(k) * rows + 1);  // row 1 of unit k
    for (int c = 1; c <= columns && ok; ++c) {
      const double value = k * 0.01 + 0.5 + c;
      const double expected = c % 3 == 0 ? periods * value : value;
      ok = std::abs(d4fieldJ(data, c + 2)->getDouble() - expected) < 0.005;
    }
  }
  d4close(data);
  return ok;
}

// The fold and its reference, alternated round by round on the same clock
// (CPU time), each the median of its rounds; the fold's output is checked
// after every round.
void BM_YearFold(benchmark::State& state) {
  auto& y = year();
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  std::vector<int> chosen;
  for (int p = 1; p <= periods; ++p) chosen.push_back(p);
  std::vector<double> scans;
  bench::OwnTimer own;
  for (auto _ : state) {
    const double start = bench::cpuSeconds();
    benchmark::DoNotOptimize(scanTwelvePeriods(y));
    scans.push_back(bench::cpuSeconds() - start);
    own.start();
    zemb::makeTotalNianBao fold(*y.def, chosen);
    const int rc = fold.fold(zemb::yearSources()[0]);
    own.stop();
    if (rc != 1 || !foldChecks(y)) {
      state.SkipWithError("the fold failed or wrote other values");
      return;
    }
  }
  std::sort(scans.begin(), scans.end());
  bench::reportRatio(state, scans[scans.size() / 2], own);
}

BENCHMARK(BM_YearFold)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
