// Folding 12 monthly periods of 5,000 units x 20 rows x 30 columns (SDATA of
// 100,000 rows each) into the yearly report, beside one plain scan of the
// same twelve files through the table engine (every field of every record
// read as text). The ratio fold / scan is reported; the fold may cost at
// most twice the scan.
#include "app/year/year_fold.h"
#include "bench/unit_period.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "support/installation.h"
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

double scanSeconds = 0;
double foldSeconds = 0;

void BM_PlainScanOfTwelvePeriods(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    for (int p = 1; p <= periods; ++p) {
      Code4 settings;
      Data4* data = d4open(settings, y.sdata(p).c_str());
      for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
        for (int j = 1; j <= d4numFields(data); ++j) bytes += d4fieldJ(data, j)->str().size();
      d4close(data);
    }
    benchmark::DoNotOptimize(bytes);
    scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void BM_YearFold(benchmark::State& state) {
  auto& y = year();
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  std::vector<int> chosen;
  for (int p = 1; p <= periods; ++p) chosen.push_back(p);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    zemb::makeTotalNianBao fold(*y.def, chosen);
    if (fold.fold(zemb::yearSources()[0]) != 1) state.SkipWithError("fold failed");
    foldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (scanSeconds > 0) state.counters["ratio_to_scan"] = foldSeconds / scanSeconds;
}

BENCHMARK(BM_PlainScanOfTwelvePeriods)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_YearFold)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
