// Paging through an analysis result in the result browser: one step to the
// next page (the grid following the page table, the row stubs, the page
// title) and reading the page's rows back through the kernel, over results
// of 10,000 and 100,000 rows of 20 a page. The reference reads the same
// page's records directly from the result file by record number, so vs_ref
// stays the same for both sizes when a page step does not grow with the
// result; "page_us" is the time per page.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "analysis/result/fx_view_form.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"
#include "support/fx_tables.h"
#include "support/tables/layout_builders.h"
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr int kItems = 5;
constexpr int kPageRows = 20;

// A registry with one analysis table whose result has n rows.
struct Result {
  QTemporaryDir dir;
  std::string table, total;
  explicit Result(int n) {
    table = dir.path().toStdString() + "/ZH0001/";
    total = table + "Total.dbf";
    std::filesystem::create_directories(table);
    testsupport::writeColItems(table, kItems);
    testsupport::StandardLayoutSpec plan;
    for (int i = 1; i <= kItems; ++i) plan.captions.push_back("ITEM" + std::to_string(i));
    plan.rowNames = {"ROW"};
    testsupport::writeLayoutFile(table + "FORM.TAB", testsupport::standardLayout(plan));
    Code4 c;
    c.safety = 0;
    Field4info fields;
    for (const auto& f : testsupport::resultFields(kItems)) fields.add(f.name.c_str(), f.type, f.len, f.dec);
    Data4* d = d4create(c, total.c_str(), fields);
    d4bulkAppend(d, 1);
    for (int r = 1; r <= n; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      d4fieldJ(d, 2)->assign("ROW" + std::to_string(r));
      d4fieldJ(d, 3)->assignDouble(r);
      for (int i = 1; i <= kItems; ++i) d4fieldJ(d, 4 + i)->assignDouble(r * 10.0 + i);
      d4append(d);
    }
    d4close(d);
    Field4info reg;
    reg.add("TABNO", 'C', 6);
    reg.add("BLNUM", 'N', 5);
    reg.add("PAGEROW", 'N', 5);
    Data4* r = d4create(c, (dir.path().toStdString() + "/FXREG.DBF").c_str(), reg);
    d4appendStart(r, 0);
    d4blank(r);
    d4fieldJ(r, 1)->assign("ZH0001");
    d4fieldJ(r, 2)->assignDouble(kItems);
    d4fieldJ(r, 3)->assignDouble(kPageRows);
    d4append(r);
    d4close(r);
    code4close(&c);
  }
  std::string registry() const { return dir.path().toStdString() + "/FXREG.DBF"; }
};

Result& result(int n) {
  static std::map<int, std::unique_ptr<Result>> made;
  auto& r = made[n];
  if (!r) r = std::make_unique<Result>(n);
  return *r;
}

// LN of every row of the current page, checked against the page's number.
bool pageRowsRight(long page) {
  if (curKnl->sync() != 0) return false;
  for (int i = 0; i < kPageRows; ++i) {
    const long ln = d4field(curKnl->dataFile, "LN")->getLong();
    if (ln != 0 && ln != (page - 1) * kPageRows + i + 1) return false;
    if (i + 1 < kPageRows && curKnl->skipRow(1) != 0) return false;
  }
  return true;
}

// The same page's records read by record number from the file.
double readPageDirectly(Data4* data, long page) {
  double sum = 0;
  Field4* ln = d4field(data, "LN");
  for (long rec = (page - 1) * kPageRows + 1; rec <= page * kPageRows; ++rec) {
    d4go(data, rec);
    sum += ln->getDouble();
  }
  return sum;
}

void PageStep(benchmark::State& state) {
  Result& res = result(static_cast<int>(state.range(0)));
  Code4 c;
  Data4* reg = d4open(c, res.registry().c_str());
  d4top(reg);
  AnalysisMode = 1;
  ViewRowCount = kPageRows;
  CurDiskTab = new diskTab(reg);
  const long pages = (state.range(0) + kPageRows - 1) / kPageRows;
  {
    quelvora::TFXViewForm form(nullptr, reg, kPageRows);
    if (form.PrepareView() != 1) {
      state.SkipWithError("the browser did not open");
    } else {
      // The reference: the same pages read straight from the result.
      Code4 rc;
      rc.readOnly = 1;
      Data4* direct = d4open(rc, res.total.c_str());
      const double ref = bench::medianSeconds([&] {
        for (long p = 1; p <= 200; ++p) benchmark::DoNotOptimize(readPageDirectly(direct, p % pages + 1));
      }) / 200;
      d4close(direct);
      code4close(&rc);

      bench::OwnTimer own;
      long page = 1;
      bool right = true;
      for (auto _ : state) {
        if (page == pages) {
          state.PauseTiming();
          form.FirstPage();
          page = 1;
          state.ResumeTiming();
        }
        own.start();
        form.StepPage(1);
        ++page;
        right = right && pageRowsRight(page);
        own.stop();
      }
      if (!right) state.SkipWithError("a page showed other rows");
      state.counters["rows"] = static_cast<double>(state.range(0));
      state.counters["page_us"] = own.median() * 1e6;
      bench::reportRatio(state, ref, own);
    }
  }
  delete CurDiskTab;
  CurDiskTab = nullptr;
  AnalysisMode = 0;
  ViewRowCount = 0;
  code4close(&c);
}

BENCHMARK(PageStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
