// Packing and receiving an upward report of 2,000 units x 20 rows x 30
// columns (REPORT.DBF of 40,000 rows), each timed alternately beside two
// references on the same bytes: the LZHUF codec alone (compressing the
// package image, expanding the package) and copying the same files (the
// limit no package can beat). The receiving installation already holds
// 2,000 other units of 20 rows. Reported as ratios reference / own
// (vs_codec, vs_copy). Receiving is also timed for a report of half the
// rows: its cost must grow no faster than the package (linear_ratio =
// time(full) / time(half), checked to stay below 2.6).
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/pack/pack_output.h"
#include "exchange/receive/standard_receive.h"
#include "platform/dbf/dbf.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int units = 2000;
constexpr int rows = 20;
constexpr int columns = 30;
constexpr const char* sender = "110000000";

using bench::QuietSeam;

Data4* create(const std::string& path, const Field4info& fields) {
  static Code4 keep;  // the handle outlives this call
  keep.safety = 0;
  return d4create(keep, path.c_str(), fields);
}

void addRow(Data4* d, const std::vector<std::string>& values) {
  d4appendStart(d, 0);
  d4blank(d);
  for (std::size_t j = 0; j < values.size(); ++j) d4fieldJ(d, static_cast<int>(j) + 1)->assign(values[j]);
  d4append(d);
}

// An installation with the sender's upward report of reportUnits x 20 rows
// in C10201/02 and, in the same period, the receiving side's files.
struct Site {
  QTemporaryDir dir;
  std::string root, yearDir, periodDir;

  explicit Site(int reportUnits) {
    root = dir.path().toStdString();
    yearDir = root + "/2002/";
    periodDir = yearDir + "C10201/02/";
    std::filesystem::create_directories(periodDir);
    std::filesystem::create_directories(yearDir + "TEMP");
    std::filesystem::create_directories(root + "/BIN");
    Field4info reg;
    reg.add("DM", 'C', 9);
    reg.add("MC", 'C', 40);
    Data4* r = create(root + "/BIN/REG.DBF", reg);
    addRow(r, {sender, "SENDER"});
    d4close(r);

    Field4info rep, data, items, itemData, list, mlist;
    rep.add("LN", 'N', 5);
    data.add("MA01", 'C', 9);
    data.add("LN", 'N', 5);
    for (int c = 1; c <= columns; ++c) {
      rep.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
      data.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
    }
    items.add("RS", 'N', 10, 2);
    itemData.add("MA01", 'C', 9);
    itemData.add("RS", 'N', 10, 2);
    list.add("MA01", 'C', 9);
    list.add("MA02", 'C', 30);
    list.add("HZ", 'C', 1);
    list.add("STAT", 'C', 1);
    mlist.add("MA01", 'C', 9);
    mlist.add("MA02", 'C', 30);
    mlist.add("MA03", 'C', 60);

    Data4* report = create(periodDir + "REPORT.DBF", rep);
    char value[32];
    for (int k = 0; k < reportUnits * rows; ++k) {
      d4appendStart(report, 0);
      d4blank(report);
      d4fieldJ(report, 1)->assignLong(k + 1);
      for (int c = 1; c <= columns; ++c) {
        std::snprintf(value, sizeof value, "%.2f", (k % 997) * 0.5 + c);
        d4fieldJ(report, c + 1)->assign(value);
      }
      d4append(report);
    }
    d4close(report);
    Data4* report1 = create(periodDir + "REPORT1.DBF", items);
    addRow(report1, {"3.75"});
    d4close(report1);

    Data4* mdata = create(periodDir + "MDATA.DBF", data);
    Data4* mdata1 = create(periodDir + "MDATA1.DBF", itemData);
    Data4* msele = create(periodDir + "MSELE.DBF", list);
    Data4* reg2 = create(yearDir + "MLIST.DBF", mlist);
    char code[16];
    for (int u = 0; u < units; ++u) {
      std::snprintf(code, sizeof code, "2%08d", u);
      for (int row = 1; row <= rows; ++row) {
        d4appendStart(mdata, 0);
        d4blank(mdata);
        d4fieldJ(mdata, 1)->assign(code);
        d4fieldJ(mdata, 2)->assignLong(row);
        for (int c = 1; c <= columns; ++c) d4fieldJ(mdata, c + 2)->assignDouble(u + c);
        d4append(mdata);
      }
      addRow(mdata1, {code, "1"});
      addRow(msele, {code, "U", "1", "2"});
      addRow(reg2, {code, "U", "U"});
    }
    addRow(msele, {sender, "SENDER", "1", "2"});
    addRow(reg2, {sender, "SENDER", "SENDER"});
    for (Data4* d : {mdata, mdata1, msele, reg2}) d4close(d);
  }

  std::string pak() const { return root + "/OUT.pak"; }

  bool pack() const {
    package::PackJob job;
    job.kind = package::Kind::standard;
    job.rows = {{"C10201", "T", "Q2", "2002", "02"}};
    job.installDir = root;
    job.yearDir = yearDir;
    job.tableListPath = yearDir + "TEMP/TL.dbf";
    job.outputPath = pak();
    return package::writePackage(job);
  }

  bool receive() const {
    const std::string image = yearDir + "TEMP/IN.TMP";
    if (lzhCodeFile(pak(), image, 'D') != 1) return false;
    receive::StandardReceive job;
    job.imagePath = image;
    job.installDir = root;
    job.workDir = yearDir + "TEMP";
    job.unitCode = sender;
    job.unitName = "SENDER";
    return receive::receiveStandard(job).result == receive::ReceiveResult::received;
  }

  // The references: copy the member files (pack: the report into the
  // image's place; receive: into the data file's place).
  void copyFiles(const std::string& to) const {
    std::error_code ec;
    std::filesystem::copy_file(periodDir + "REPORT.DBF", to + ".1", std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::copy_file(periodDir + "MDATA.DBF", to + ".2", std::filesystem::copy_options::overwrite_existing, ec);
  }
};

Site& site(int reportUnits) {
  static std::unique_ptr<Site> full, half;
  auto& s = reportUnits == units ? full : half;
  if (!s) s = std::make_unique<Site>(reportUnits);
  return *s;
}

// Runs the own work between the two references, alternately, and reports
// the ratios reference / own.
void alternate(benchmark::State& state, const std::function<void()>& codec, const std::function<bool()>& own,
               const std::function<void()>& copy, bench::OwnTimer& mine) {
  bench::OwnTimer codecTimer, copyTimer;
  for (auto _ : state) {
    codecTimer.start();
    codec();
    codecTimer.stop();
    mine.start();
    if (!own()) state.SkipWithError("the package was not built or received");
    mine.stop();
    copyTimer.start();
    copy();
    copyTimer.stop();
  }
  bench::reportRatio(state, codecTimer.median(), mine);
  state.counters["vs_codec"] = state.counters["vs_ref"];
  state.counters["vs_copy"] = mine.median() > 0 ? copyTimer.median() / mine.median() : 0;
}

double receiveFull = 0, receiveHalf = 0;

void BM_Pack(benchmark::State& state) {
  QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  Site& s = site(units);
  // The image the codec reference compresses: the package expanded.
  if (!s.pack() || lzhCodeFile(s.pak(), s.yearDir + "TEMP/IMAGE.TMP", 'D') != 1)
    return state.SkipWithError("package not built");
  bench::OwnTimer own;
  alternate(
      state, [&s] { lzhCodeFile(s.yearDir + "TEMP/IMAGE.TMP", s.root + "/CODEC.pak", 'E'); },
      [&s] { return s.pack(); }, [&s] { s.copyFiles(s.root + "/COPY"); }, own);
  state.counters["package_kb"] = static_cast<double>(std::filesystem::file_size(s.pak())) / 1024;
}

void receiveBench(benchmark::State& state, int reportUnits, double& seconds) {
  QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  Site& s = site(reportUnits);
  if (!s.pack()) return state.SkipWithError("package not built");
  bench::OwnTimer own;
  alternate(
      state, [&s] { lzhCodeFile(s.pak(), s.yearDir + "TEMP/CODEC.TMP", 'D'); }, [&s] { return s.receive(); },
      [&s] { s.copyFiles(s.root + "/COPY"); }, own);
  seconds = own.median();
}

void BM_ReceiveHalf(benchmark::State& state) { receiveBench(state, units / 2, receiveHalf); }

void BM_Receive(benchmark::State& state) {
  receiveBench(state, units, receiveFull);
  if (receiveHalf > 0) {
    const double ratio = receiveFull / receiveHalf;
    state.counters["linear_ratio"] = ratio;
    if (ratio > 2.6) state.SkipWithError("receiving grows faster than the package");
  }
}

BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReceiveHalf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Receive)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
