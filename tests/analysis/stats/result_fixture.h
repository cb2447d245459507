#pragma once
// A result table as the result browser leaves it for the statistics and the
// chart: the control's work tree with the data box BOX1, its registry
// FXREG.DBF on table ZH0001, the table's column items COL.DBF and its result
// Total.dbf (SA01, row label, LN, isDetail, then one N 20.5 field per item),
// opened as the data file of the current kernel under a current table
// definition over the registry, in analysis mode.
#include "analysis/environment/remote_env.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/dbf_peer_read.h"
#include "support/dbf_tables.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace statstest {

// One result record: label, LN ("" blank) and the item values as text.
struct ResultRow {
  std::string label;
  std::string ln;
  std::vector<std::string> values;
};

// What the independent computation (Python's statistics module) finds.
struct PeerStatistics {
  int rows = 0;
  std::vector<std::vector<double>> stats;        // per item: sum, mean, pstdev, max, min
  std::vector<std::vector<double>> correlation;  // items x items
};

class ResultFixture : public ::testing::Test {
 protected:
  ResultFixture() : home_("HOME", dir_.path().toStdString()), scoped_(seam_) {}

  void SetUp() override {
    quelvora::BaseDir = dir_.path().toStdString() + "/QZStat";
    quelvora::CurDataBox = "BOX1";
    quelvora::initRemoteSysInfo();
    std::filesystem::create_directories(tableDir());
    AnalysisMode = 1;
  }
  void TearDown() override {
    curKnl = nullptr;
    delete CurDiskTab;
    CurDiskTab = nullptr;
    kernel_.reset();
    code4close(&code4_);
    registry_ = nullptr;
    AnalysisMode = 0;
    quelvora::CurDataBox.clear();
  }

  std::string boxDir() const { return quelvora::getWorkDir() + "/BOX1/"; }
  std::string tableDir() const { return boxDir() + "ZH0001/"; }
  std::string resultPath() const { return tableDir() + "Total.dbf"; }
  std::string tempPath(const char* name) const { return quelvora::getWorkDir() + "/TEMP/" + name; }

  // Writes COL.DBF with these item names (UTF-8), the registry row with
  // HAVETOTAL and BLNUM, and Total.dbf with the rows; then opens the result
  // as the current kernel's data file and the registry under CurDiskTab.
  void makeResult(const std::vector<std::string>& items, const std::vector<ResultRow>& rows,
                  const std::string& haveTotal = "1") {
    std::vector<std::vector<std::string>> cols;
    for (const auto& n : items) cols.push_back({text::gbLiteral(n.c_str()), "16", "2", "1", "", ""});
    testsupport::writeDbf(tableDir() + "COL.DBF",
                          {{"NAME", 'C', 40}, {"LEN", 'N', 3}, {"DEC", 'N', 2}, {"TIMES", 'N', 5},
                           {"UNIT", 'C', 8}, {"C_UNIT", 'C', 8}},
                          cols);
    testsupport::writeDbf(boxDir() + "FXREG.DBF",
                          {{"TABNO", 'C', 6}, {"TABNAME", 'C', 40}, {"BLNUM", 'N', 5}, {"PAGEROW", 'N', 5},
                           {"HAVETOTAL", 'C', 1}},
                          std::vector<std::vector<std::string>>{
                              {"ZH0001", "", std::to_string(items.size()), "20", haveTotal}});
    std::vector<testsupport::DbfField> fields = {{"SA01", 'C', 9}, {"ROWNAME", 'C', 20}, {"LN", 'N', 6},
                                                 {"ISDETAIL", 'C', 1}};
    std::size_t width = items.size();
    for (const auto& r : rows) width = std::max(width, r.values.size());
    for (std::size_t i = 1; i <= width; ++i) fields.push_back({"A" + std::to_string(i), 'N', 20, 5});
    std::vector<std::vector<std::string>> records;
    for (const auto& r : rows) {
      std::vector<std::string> v = {"", text::gbLiteral(r.label.c_str()), r.ln, "1"};
      v.insert(v.end(), r.values.begin(), r.values.end());
      records.push_back(v);
    }
    testsupport::writeDbf(resultPath(), fields, records);
    openResult();
  }

  void openResult() {
    delete CurDiskTab;
    CurDiskTab = nullptr;
    kernel_.reset();
    d4close(registry_);
    code4_.errOpen = 0;
    kernel_ = std::make_unique<INPUTKnl>();
    kernel_->dataFile = d4open(code4_, resultPath().c_str());
    ASSERT_NE(kernel_->dataFile, nullptr);
    curKnl = kernel_.get();
    registry_ = d4open(code4_, (boxDir() + "FXREG.DBF").c_str());
    ASSERT_NE(registry_, nullptr);
    d4top(registry_);
    CurDiskTab = new diskTab(registry_);
    CurDiskTab->readTableRow();
  }

  Data4* result() const { return kernel_->dataFile; }

  // The statistics Python computes over the same file.
  PeerStatistics peerStatistics(bool haveTotal, int items) const {
    QProcess p;
    p.start("/usr/bin/python3", {QStringLiteral(STATS_PEER_SCRIPT), QString::fromStdString(resultPath()),
                                 haveTotal ? "1" : "0", QString::number(items)});
    PeerStatistics out;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      ADD_FAILURE() << p.readAllStandardError().toStdString();
      return out;
    }
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    out.rows = doc["rows"].toInt();
    auto matrix = [](const QJsonArray& a) {
      std::vector<std::vector<double>> m;
      for (const QJsonValue& row : a) {
        std::vector<double> r;
        for (const QJsonValue& x : row.toArray()) r.push_back(x.toDouble());
        m.push_back(r);
      }
      return m;
    };
    out.stats = matrix(doc["stats"].toArray());
    out.correlation = matrix(doc["correlation"].toArray());
    return out;
  }

  // The records of a table as the independent reader reads them (numbers in
  // full, as plain decimals).
  static std::vector<std::vector<std::string>> peerRows(const std::string& path) {
    QProcess p;
    p.start("/usr/bin/python3", {QStringLiteral(STATS_PEER_SCRIPT), "read", QString::fromStdString(path)});
    std::vector<std::vector<std::string>> out;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      ADD_FAILURE() << p.readAllStandardError().toStdString();
      return out;
    }
    for (const QJsonValue& r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
      std::vector<std::string> v;
      for (const QJsonValue& x : r.toArray()) v.push_back(x.toString().toStdString());
      out.push_back(v);
    }
    return out;
  }

  QTemporaryDir dir_;
  testsupport::ScopedEnv home_;
  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  Code4 code4_;
  Data4* registry_ = nullptr;
  std::unique_ptr<INPUTKnl> kernel_;
};

// Relative closeness to 1e-9 (absolute near zero).
inline void expectClose(double got, double want, const std::string& what) {
  const double scale = std::max({1.0, std::abs(want)});
  EXPECT_LE(std::abs(got - want), 1e-9 * scale) << what << ": " << got << " vs " << want;
}

}  // namespace statstest
