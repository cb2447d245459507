// The demo installation's tables opened as a data-entry window opens them:
// the definition current, the layout loaded merged, a kernel over period 1's
// data and unit list, a record grid bound to it and embedded in the data
// area. With ZEMB_LAYOUT_PICTURES set to a directory the faces are also
// written there as PNG files, to be looked at.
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

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts figures into the first units' data rows, so that the picture shows
// where the numbers land.
void fillFigures(const std::string& path, int firstField) {
  Code4 settings;
  Data4* d = d4open(settings, path.c_str());
  ASSERT_NE(d, nullptr);
  int n = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++n)
    for (int j = firstField; j <= d4numFields(d); ++j)
      d4fieldJ(d, j)->assignDouble(100.0 * (n + 1) + j);
  d4close(d);
  code4close(&settings);
}

struct DemoFace {
  const char* code;
  char baseKind;
  bool base;  // the base unit's window (one row per unit)
};

class EmbedDemo : public ::testing::TestWithParam<DemoFace> {};

TEST_P(EmbedDemo, TheTableOpensWithItsGridInTheDataArea) {
  const DemoFace face = GetParam();
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString() + "/";
  ASSERT_TRUE(testsupport::writeDemoInstallation(root));
  const std::string yearDir = root + "2002/";

  diskTab def(nullptr);
  def.setPath(yearDir);
  def.setTableRow(face.code, "", face.baseKind, '1', '1', 'A');
  CurDiskTab = &def;
  installTableColumnFormats();
  BaseTableMode = face.base ? 1 : 0;
  const auto paths = periodPathsOf(yearDir, face.code, 1);
  ASSERT_TRUE(paths);
  const std::string data = face.base ? paths->sdata : paths->mdata;
  const std::string units = face.base ? paths->ssele : paths->msele;
  const int rows = face.base && face.baseKind == '1' ? 1 : def.rowCount;
  fillFigures(data, 3);

  {
    // The kernel outlives the control: the grid the control owns lets go of
    // the kernel's files when it goes.
    INPUTKnl kernel;
    TCBETAB tab(nullptr, true);
    tab.resize(1000, 600);
    LayoutLoadContext ctx;
    ctx.columns = def.colCount;
    ctx.rows = def.rowCount;
    ctx.baseKind = face.baseKind;
    ctx.baseTableMode = face.base;
    ASSERT_TRUE(loadLayoutFile(def.tableFilePath(".TAB"), tab, ctx, true));
    tab.GetRect();

    ASSERT_EQ(kernel.open("", data, units, face.base ? "SA01" : "MA01", rows), 1);
    curKnl = &kernel;
    auto* grid = new TCBGrid();
    grid->SetKnl(&kernel);
    const bool embedded = face.base && face.baseKind == '1' ? tab.autoMakeBaseTable(grid)
                                                            : tab.autoMakeCompTable(grid);
    ASSERT_TRUE(embedded) << seam.lastText().toStdString();
    tab.show();
    QApplication::processEvents();

    EXPECT_EQ(tab.stubCells.size(), 2u * static_cast<std::size_t>(rows));
    EXPECT_EQ(grid->columnCount(), def.colCount);
    EXPECT_FALSE(tab.headCells.empty());
    // The grid's columns line up with the label row above them.
    bx g;
    ASSERT_TRUE(tab.readVMMCell(tab.gridCell, g));
    EXPECT_EQ(grid->geometry().topLeft(), QPoint(g.left, g.top));
    std::int32_t x = g.left;
    for (int k = 1; k <= def.colCount; ++k) x += grid->GetColWidths(k) + 1;
    EXPECT_EQ(x, g.right);

    const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
    if (!pictures.isEmpty())
      tab.grab().save(QDir(pictures).filePath(QString::fromLatin1(face.code) + (face.base ? ".base" : ".comp") +
                                              ".embedded.png"));
    curKnl = nullptr;
  }
  CurDiskTab = nullptr;
  BaseTableMode = 0;
  testsupport::resetKernelGlobals();
}

INSTANTIATE_TEST_SUITE_P(Faces, EmbedDemo,
                         ::testing::Values(DemoFace{"A20101", '0', false}, DemoFace{"C10101", '1', true},
                                           DemoFace{"C10101", '1', false}));

}  // namespace
