// Choosing what goes: the marked rows of the package window, the unmarked
// rows of the receive window skipped, and a table's period corrected before
// receiving.
#include "packages_fixture.h"

#include <QMenu>
#include <QTest>
#include <QTimer>

namespace packagestest {
namespace {

TEST(PackageChoice, MarkedRowsOnlyArePackedAndReceived) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  {
    LowerSite low;
    // Period 3 gets the same report, checked too: two rows are offered.
    for (const char* f : {"REPORT.DBF", "REPORT1.DBF"})
      std::filesystem::copy_file(low.file(f), low.file(f, T, 3));
    setTabStat(T, 3, statReportChecked, 1);
    low.pack([&](package::TDataPackForm* f) {
      ASSERT_EQ(d4recCount(f->choiceGrid->dataFile), 2);
      f->inputPath->setText(QString::fromStdString(pak));
      f->packChosenItem->setChecked(true);
      f->choiceGrid->setFocus();
      QTest::keyClick(f->choiceGrid, Qt::Key_Down);
      QTest::keyClick(f->choiceGrid, Qt::Key_Insert);  // marks period 3
      f->PackButton->click();
    });
    const auto listed = peerRead(low.inst.yearDir + "TEMP/TL.dbf").records;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0][4], "03");
  }
  HigherSite high;
  std::filesystem::create_directories(high.inst.periodDir(T, 3));
  for (const char* f : {"MDATA.DBF", "MDATA1.DBF", "MSELE.DBF"})
    std::filesystem::copy_file(high.file(f), high.file(f, T, 3));

  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  ASSERT_EQ(form.ShowPackage(), 1);
  ASSERT_EQ(d4recCount(form.contentList()), 1);
  // "选择解包" with no row marked receives nothing.
  form.unpackChosenItem->setChecked(true);
  form.UnpackButton->click();
  EXPECT_EQ(form.unpackDone, 1);
  EXPECT_TRUE(rowsOf(high.file("MDATA.DBF", T, 3), Lower).empty());
}

TEST(PackageReceive, PeriodCorrectedBeforeReceiving) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  { LowerSite().packTo(pak); }
  HigherSite high;
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  ASSERT_EQ(form.ShowPackage(), 1);
  d4top(form.contentList());
  auto field = [&](int j) { return text::trim(d4fieldJ(form.contentList(), j)->str()); };

  // Period 3 has no MDATA.DBF here: refused, the row unchanged.
  form.PeriodChosen(3);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("修改期别无效!"));
  EXPECT_EQ(field(5), "02");

  std::filesystem::create_directories(high.inst.periodDir(T, 3));
  for (const char* f : {"MDATA.DBF", "MDATA1.DBF", "MSELE.DBF"})
    std::filesystem::copy_file(high.file(f), high.file(f, T, 3));
  const auto periodTwo = snapshot(high.inst.periodDir(T, 2));
  form.PeriodChosen(3);
  EXPECT_EQ(field(5), "03");
  EXPECT_EQ(field(3), gb("三季"));
  form.UnpackButton->click();
  ASSERT_EQ(form.unpackDone, 1);
  EXPECT_EQ(rowsOf(high.file("MDATA1.DBF", T, 3), Lower), (Rows{{"3.75", ""}}));
  EXPECT_EQ(snapshot(high.inst.periodDir(T, 2)), periodTwo);
}

// A double click in the 年份 column pops the year menu up at the right edge
// of the current cell and the bottom of its row.
TEST(PackageReceive, YearMenuOpensAtTheCurrentCell) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  { LowerSite().packTo(pak); }
  HigherSite high;
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  ASSERT_EQ(form.ShowPackage(), 1);
  form.move(120, 90);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TCBGrid* grid = form.contentGrid;
  grid->setFocus();
  for (int c = grid->Col(); c < 4; ++c) QTest::keyClick(grid, Qt::Key_Right);
  ASSERT_EQ(grid->Col(), 4);
  const QRect cell = grid->CellScreenRect(grid->Col(), grid->Row());
  const QPoint corner = grid->viewport()->mapToGlobal(cell.bottomRight());

  QRect shown;
  QStringList years;
  QTimer::singleShot(0, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
      shown = menu->geometry();
      for (QAction* a : menu->actions()) years << a->text();
      menu->close();
    }
  });
  grid->On_DblClick(grid);
  EXPECT_EQ(years, QStringList{QStringLiteral("2002")});
  EXPECT_LE((shown.topLeft() - corner).manhattanLength(), 4)
      << "menu at " << shown.x() << "," << shown.y() << ", cell corner " << corner.x() << "," << corner.y();
}

}  // namespace
}  // namespace packagestest
