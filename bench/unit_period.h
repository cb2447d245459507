#pragma once
// A period of a table for the benchmarks: SSELE.DBF (SA01, STAT) with `units`
// units and SDATA.DBF (SA01, LN, A1..An N(12,2)) with `rows` rows per unit,
// cell (unit k, row r, column c) holding value(k, r, c); both in a temporary
// directory that lives as long as the object.
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace bench {

struct UnitPeriod {
  QTemporaryDir dir;
  std::string data, unitList;

  UnitPeriod(int units, int rows, int columns, const std::function<double(int, int, int)>& value) {
    data = dir.filePath("SDATA.DBF").toStdString();
    unitList = dir.filePath("SSELE.DBF").toStdString();
    Code4 settings;
    settings.safety = 0;
    Field4info d;
    d.add("SA01", 'C', 9);
    d.add("LN", 'C', 3);
    for (int c = 1; c <= columns; ++c) d.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
    Data4* df = d4create(settings, data.c_str(), d);
    Field4info u;
    u.add("SA01", 'C', 9);
    u.add("STAT", 'C', 1);
    Data4* uf = d4create(settings, unitList.c_str(), u);
    d4bulkAppend(df, 1);
    d4bulkAppend(uf, 1);
    char code[16];
    for (int k = 0; k < units; ++k) {
      std::snprintf(code, sizeof code, "%09d", k);
      d4appendStart(uf, 0);
      d4blank(uf);
      d4fieldJ(uf, 1)->assign(code);
      d4append(uf);
      for (int r = 1; r <= rows; ++r) {
        d4appendStart(df, 0);
        d4blank(df);
        d4fieldJ(df, 1)->assign(code);
        d4fieldJ(df, 2)->assign(std::to_string(r));
        for (int c = 1; c <= columns; ++c) d4fieldJ(df, c + 2)->assignDouble(value(k, r, c));
        d4append(df);
      }
    }
    d4close(df);
    d4close(uf);
  }
};

// Answers every question with its first button and shows nothing.
class QuietSeam final : public ui::MessageSeam {
 public:
  void beep() override {}
  void information(const QString&, const QString&) override {}
  bool question(const QString&, const QString&, const QString&, const QString&) override { return true; }
  void systemError(const QString&, const QString&) override {}
  std::unique_ptr<ui::Progress> openProgress(const QString&, long long) override {
    struct None final : ui::Progress {
      void setCaption(const QString&) override {}
      void setMaximum(long long) override {}
      void setPosition(long long) override {}
    };
    return std::make_unique<None>();
  }
};

// The main of a benchmark program whose work needs a Qt application (the
// message seam, temporary directories); nothing is shown.
inline int runWithQt(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
