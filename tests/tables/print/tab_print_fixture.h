#pragma once
// The demo's comprehensive table A20101 opened as the data-entry window
// opens it (definition current, layout loaded merged, a kernel over period
// 1's data with figures in it, the grid embedded in the data area), ready to
// be paginated and printed.
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"
#include "support/demo/demo_installation.h"
#include "support/kernel_globals.h"
#include "support/scripted_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/layout/layout_reader.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/print/page_setup.h"
#include "tables/print/pagination.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace testsupport {

// Data row r (from 0) of unit u (from 0), column field j: 1000 u + 10 r + j.
inline double demoFigure(int unit, int row, int field) { return 1000.0 * unit + 10.0 * row + field; }

class DemoTablePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    ASSERT_TRUE(writeDemoInstallation(root));
    const std::string yearDir = root + "2002/";
    def = std::make_unique<diskTab>(nullptr);
    def->setPath(yearDir);
    def->setTableRow("A20101", "", '0', '1', '1', 'A');
    CurDiskTab = def.get();
    installTableColumnFormats();
    BaseTableMode = 0;
    const auto paths = periodPathsOf(yearDir, "A20101", 1);
    ASSERT_TRUE(paths);
    fillFigures(paths->mdata);
    kernel = std::make_unique<INPUTKnl>();
    tab = std::make_unique<TCBETAB>(nullptr, true);
    tab->resize(1000, 600);
    LayoutLoadContext ctx;
    ctx.columns = def->colCount;
    ctx.rows = def->rowCount;
    ctx.baseKind = '0';
    ctx.baseTableMode = false;
    ASSERT_TRUE(loadLayoutFile(def->tableFilePath(".TAB"), *tab, ctx, true));
    tab->GetRect();
    ASSERT_EQ(kernel->open(paths->mdata1, paths->mdata, paths->msele, "MA01", def->rowCount), 1);
    curKnl = kernel.get();
    auto* grid = new TCBGrid();
    grid->SetKnl(kernel.get());
    ASSERT_TRUE(tab->autoMakeCompTable(grid));
    resetPageSetup();
  }
  void TearDown() override {
    tab.reset();  // the grid lets go of the kernel's files first
    kernel.reset();
    CurDiskTab = nullptr;
    resetKernelGlobals();
    resetPageSetup();
    printScale = 1;
    paginationFailed = 0;
  }

  void fillFigures(const std::string& path) {
    Code4 settings;
    Data4* d = d4open(settings, path.c_str());
    ASSERT_NE(d, nullptr);
    // Rows are stored unit after unit, rowsPerUnit each.
    int n = 0;
    const int rows = def->rowCount;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++n)
      for (int j = 3; j <= d4numFields(d); ++j) d4fieldJ(d, j)->assignDouble(demoFigure(n / rows, n % rows, j));
    d4close(d);
    code4close(&settings);
  }

  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  std::unique_ptr<diskTab> def;
  std::unique_ptr<INPUTKnl> kernel;
  std::unique_ptr<TCBETAB> tab;
};

// The page count of a PDF file as pdfinfo reads it; -1 when it cannot.
inline int pdfPages(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {path});
  if (!p.waitForFinished(30000)) return -1;
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page's size in points (width, height) as pdfinfo reads it;
// (-1, -1) when it cannot.
inline std::pair<double, double> pdfPageSize(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {path});
  if (!p.waitForFinished(30000)) return {-1, -1};
  const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                     .match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()} : std::pair{-1.0, -1.0};
}

}  // namespace testsupport
