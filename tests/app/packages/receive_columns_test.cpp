// The receive window's content list once a package is shown: the cells the
// operator double-clicks to correct a table's year and period are in view
// without scrolling.
#include "packages_fixture.h"

#include "data/grid/cb_grid.h"

#include <QTest>

namespace packagestest {
namespace {

TEST(PackageReceive, ShownContentKeepsPeriodAndYearInView) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  { LowerSite().packTo(pak); }
  HigherSite high;
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.inputPath->setText(QString::fromStdString(pak));
  form.DispPackageButton->click();
  ASSERT_EQ(d4recCount(form.contentList()), 1);
  QApplication::processEvents();

  TCBGrid* grid = form.findChild<TCBGrid*>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->LeftCol(), 1);
  const QRect view = grid->viewport()->rect();
  // 期别, 年份 and 期, and the table name before them, whole.
  for (int column = 2; column <= 5; ++column) {
    const QRect cell = grid->CellScreenRect(column, 1);
    EXPECT_TRUE(view.contains(cell)) << "column " << column << " at " << cell.left() << ".." << cell.right()
                                     << ", the list shows 0.." << view.right();
  }
  // The table name still shows whole: sized to it, not cut.
  const QString name = text::decode(text::trim(d4fieldJ(form.contentList(), 2)->str()));
  EXPECT_GE(grid->GetColWidths(2), QFontMetrics(grid->font()).horizontalAdvance(name) + 2);
}

}  // namespace
}  // namespace packagestest
