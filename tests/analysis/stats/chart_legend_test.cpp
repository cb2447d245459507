// The legend under the chart of "统计图形": its entries wrap into rows within
// the width it is given, their names whole where there is room; a name wider
// than the legend is cut short; past a few rows the legend scrolls instead of
// growing.
#include "analysis/stats/chart_legend.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <set>

namespace {

using quelvora::ChartLegend;

std::vector<ChartLegend::Entry> entries(const QStringList& names) {
  std::vector<ChartLegend::Entry> out;
  for (const QString& n : names) out.push_back({n, Qt::blue});
  return out;
}

// The rows the boxes stand in (their tops), of those wholly above a height.
std::size_t rowsAbove(const std::vector<QRect>& boxes, int height) {
  std::set<int> tops;
  for (const QRect& b : boxes)
    if (b.bottom() < height) tops.insert(b.top());
  return tops.size();
}

TEST(ChartLegend, EntriesWrapWithinTheWidthTheirNamesWholeWhereThereIsRoom) {
  QStringList names;
  for (int unit = 1; unit <= 4; ++unit)
    for (const char* n : {"全年总计", "一季度", "其中:新产品", "工业总产值", "产品销售率"})
      names << QString::fromUtf8(n) + QString::number(unit);
  ChartLegend legend;
  legend.setEntries(entries(names));
  std::size_t lastRows = 0;
  for (const int width : {1280, 600, 300}) {
    const std::vector<QRect> boxes = legend.layoutAt(width);
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(names.size())) << width;
    for (const QRect& b : boxes) {
      EXPECT_GE(b.left(), 0) << width;
      EXPECT_LT(b.right(), width) << width;
    }
    const std::vector<QString> shown = legend.shownNames(width);
    EXPECT_EQ(QStringList(shown.begin(), shown.end()), names) << width;
    const std::size_t rows = rowsAbove(boxes, legend.fullHeight(width));
    EXPECT_GT(rows, lastRows) << width << ": narrower, more rows";
    lastRows = rows;
  }

  // A name wider than the legend is cut to its width.
  legend.setEntries(entries({QString(60, QChar(0x4e2d))}));
  const QString cut = legend.shownNames(200).front();
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  EXPECT_LT(legend.layoutAt(200).front().right(), 200);
}

TEST(ChartLegend, PastItsRowsTheLegendScrolls) {
  QStringList names;
  for (int i = 1; i <= 200; ++i) names << QString::fromUtf8("第%1期 本期合计").arg(i);
  ChartLegend legend;
  legend.setEntries(entries(names));
  const int width = 600;
  const int height = legend.heightForWidth(width);
  EXPECT_LT(height, legend.fullHeight(width));
  EXPECT_EQ(rowsAbove(legend.layoutAt(width), height), static_cast<std::size_t>(ChartLegend::kMaxRows));
  // Shown at that height it scrolls, by the keyboard too; with few names it
  // shows them all and takes no Tab.
  legend.resize(width, height);
  legend.show();
  EXPECT_GT(legend.verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(legend.verticalScrollBar()->isVisible());
  EXPECT_EQ(legend.focusPolicy(), Qt::StrongFocus);
  legend.setEntries(entries(names.mid(0, 3)));
  legend.resize(width, legend.heightForWidth(width));
  EXPECT_EQ(legend.heightForWidth(width), legend.fullHeight(width));
  EXPECT_FALSE(legend.verticalScrollBar()->isVisible());
  EXPECT_EQ(legend.focusPolicy(), Qt::NoFocus);
}

}  // namespace
