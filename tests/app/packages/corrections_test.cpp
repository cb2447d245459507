// Choosing what goes: the marked rows of the package window, the unmarked
// rows of the receive window skipped, and a table's period corrected before
// receiving.
#include "packages_fixture.h"

#include <QTest>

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

}  // namespace
}  // namespace packagestest
