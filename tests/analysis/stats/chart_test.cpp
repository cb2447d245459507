// The range dialog and the flat chart: the preset range, the series of a
// block of rows and items (and turned), the five kinds as Qt Charts series, the
// all-zero and inverted ranges, the launcher keeping the current record,
// and printing into a PDF when there is no printer.
#include "analysis/stats/fx_chart_form.h"
#include "analysis/stats/fx_range_form.h"
#include "platform/ui/keyboard_conventions.h"
#include "result_fixture.h"
#include "support/modal.h"
#include "support/pointer.h"

#include <QAbstractSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPieSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QXYSeries>

namespace {

using namespace quelvora;
using namespace statstest;

class Chart : public ResultFixture {
 protected:
  // A total row and three data rows of three items.
  void makeSmallResult() {
    makeResult({"产值", "人数", "利润"}, {{"合计", "1", {"6", "60", "600"}},
                                          {"甲", "1", {"1", "10", "100"}},
                                          {"乙", "2", {"2", "20", "200"}},
                                          {"丙", "3", {"3", "30", "300"}}});
  }
  static void click(QWidget& window, QWidget* w) {
    testsupport::Pointer(window).click(w->mapTo(&window, w->rect().center()));
  }
  using Values = std::vector<std::vector<double>>;
  static std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* s : list) out.push_back(QString::fromUtf8(s));
    return out;
  }
};

TEST_F(Chart, TheRangeIsPresetToTheResultsRowsAndItems) {
  // 12 data rows and a total row, padded to 20 records.
  std::vector<ResultRow> rows = {{"合计", "1", {"1"}}};
  for (int r = 1; r <= 12; ++r) rows.push_back({"r", std::to_string(r), {"1"}});
  while (rows.size() < 20) rows.push_back({"", "", {}});
  makeResult({"产值", "人数", "利润", "税金"}, rows);
  d4go(result(), 5);
  TFXRangeForm form;
  form.PresetRange();
  EXPECT_EQ(form.startColEdit->value(), 1);
  EXPECT_EQ(form.endColEdit->value(), 4);
  EXPECT_EQ(form.startRowEdit->value(), 1);
  EXPECT_EQ(form.endRowEdit->value(), 13);
  EXPECT_EQ(d4recNo(result()), 5);

  makeResult({"产值"}, {{"甲", "", {"1"}}});
  form.PresetRange();
  EXPECT_EQ(form.endRowEdit->value(), 1);
}

TEST_F(Chart, OneSeriesPerRowOrTurnedOnePerItem) {
  makeSmallResult();
  // Rows 2 to 4 (the data rows), items 2 and 3.
  TFXChartForm form(2, 3, 2, 4, result());
  ASSERT_EQ(form.PrepareChart(), 1);
  EXPECT_EQ(form.chartData().values, (Values{{10, 100}, {20, 200}, {30, 300}}));
  EXPECT_EQ(form.chartData().seriesNames, texts({"甲", "乙", "丙"}));
  EXPECT_EQ(form.chartData().pointNames, texts({"人数", "利润"}));
  EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("直方图"));
  // The bar chart: one bar set per series.
  auto* bars = qobject_cast<QBarSeries*>(form.Chartfx->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 3);
  EXPECT_EQ(bars->barSets()[2]->label(), QStringLiteral("丙"));
  EXPECT_EQ(bars->barSets()[2]->at(1), 300);

  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  click(form, form.TurnCheckBox);
  ASSERT_TRUE(form.TurnCheckBox->isChecked());
  EXPECT_EQ(form.chartData().values, (Values{{10, 20, 30}, {100, 200, 300}}));
  EXPECT_EQ(form.chartData().seriesNames, texts({"人数", "利润"}));
  EXPECT_EQ(form.chartData().pointNames, texts({"甲", "乙", "丙"}));
  bars = qobject_cast<QBarSeries*>(form.Chartfx->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->count(), 2);
  EXPECT_EQ(seam_.events.size(), 0u);
}

TEST_F(Chart, EachKindDrawsItsSeries) {
  makeSmallResult();
  TFXChartForm form(1, 2, 2, 4, result());
  ASSERT_EQ(form.PrepareChart(), 1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  click(form, form.ComboBox1);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  struct Case {
    int index;
    QAbstractSeries::SeriesType type;
    int series;  // Qt series in the chart
  };
  // From 直方图 the arrow keys walk the list: 曲线图, 点图, 饼图, then back up.
  const std::pair<int, Case> steps[] = {
      {Qt::Key_Down, {2, QAbstractSeries::SeriesTypeSpline, 3}},
      {Qt::Key_Down, {3, QAbstractSeries::SeriesTypeScatter, 3}},
      {Qt::Key_Down, {4, QAbstractSeries::SeriesTypePie, 3}},
      {Qt::Key_Up, {3, QAbstractSeries::SeriesTypeScatter, 3}},
      {Qt::Key_Home, {0, QAbstractSeries::SeriesTypeLine, 3}},
  };
  for (const auto& [key, c] : steps) {
    QTest::keyClick(form.ComboBox1, static_cast<Qt::Key>(key));
    EXPECT_EQ(form.ComboBox1->currentIndex(), c.index);
    EXPECT_EQ(form.chartType(), c.index + 1);
    const auto series = form.Chartfx->chart()->series();
    ASSERT_EQ(series.size(), c.series) << c.index;
    EXPECT_EQ(series[0]->type(), c.type) << c.index;
    EXPECT_EQ(series[1]->name(), QStringLiteral("乙"));
    if (auto* xy = qobject_cast<QXYSeries*>(series[2])) {
      ASSERT_EQ(xy->count(), 2);
      EXPECT_EQ(xy->at(1).y(), 30);
    }
    if (auto* pie = qobject_cast<QPieSeries*>(series[2])) {
      ASSERT_EQ(pie->count(), 2);
      EXPECT_EQ(pie->slices()[1]->value(), 30);
    }
  }
  // Qt's offscreen platform gives no OpenGL for the 3-D chart: the box says
  // so and stays off (the 3-D chart is tested on a display, in stats_3d).
  EXPECT_FALSE(form.CheckBox2->isEnabled());
  EXPECT_FALSE(form.CheckBox2->isChecked());
}

TEST_F(Chart, RangesWithoutAValueAreRefused) {
  makeResult({"产值", "人数"}, {{"合计", "1", {"0", "0"}},
                                {"甲", "1", {"0.00005", "0"}},
                                {"乙", "2", {"0", "-0.00009"}},
                                {"丙", "3", {"0.0001", "5"}}});
  struct Case {
    const char* what;
    int firstCol, lastCol, firstRow, lastRow;
    int shown;
  };
  const Case cases[] = {
      {"values below 0.0001", 1, 2, 1, 3, 0},
      {"rows inverted", 1, 2, 4, 3, 0},
      {"columns inverted", 2, 1, 1, 4, 0},
      {"beyond the end", 1, 1, 4, 30, 1},
      {"wholly beyond the end", 1, 2, 9, 12, 0},
      {"only the last row", 1, 1, 4, 4, 1},
  };
  for (const Case& c : cases) {
    seam_.events.clear();
    seam_.beeps = 0;
    TFXChartForm form(c.firstCol, c.lastCol, c.firstRow, c.lastRow, result());
    EXPECT_EQ(form.PrepareChart(), c.shown) << c.what;
    EXPECT_EQ(seam_.beeps, 1 - c.shown) << c.what;
    EXPECT_EQ(seam_.events.size(), static_cast<std::size_t>(1 - c.shown)) << c.what;
    if (!c.shown) {
      EXPECT_EQ(seam_.lastText(), QStringLiteral("所有数据都为零，不能分析!")) << c.what;
    }
  }
  TFXChartForm beyond(1, 1, 4, 30, result());
  beyond.PrepareChart();
  EXPECT_EQ(beyond.chartData().values, (Values{{0.0001}})) << "the rows stop at the end of the file";
}

TEST_F(Chart, TheLauncherAsksTheRangeAndKeepsTheCurrentRecord) {
  makeSmallResult();
  d4go(result(), 3);
  bool asked = false, shown = false;
  testsupport::whenModal<TFXRangeForm>([&](TFXRangeForm* range) {
    asked = true;
    EXPECT_EQ(range->endRowEdit->value(), 4);
    EXPECT_EQ(range->endColEdit->value(), 3);
    range->startRowEdit->setValue(2);
    range->endColEdit->setValue(1);
    testsupport::whenModal<TFXChartForm>([&](TFXChartForm* chart) {
      shown = true;
      EXPECT_EQ(chart->chartData().values, (Values{{1}, {2}, {3}}));
      click(*chart, chart->Button2);
    });
    click(*range, range->OKButton);
  });
  ShowFXChartForm(result());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shown);
  EXPECT_EQ(d4recNo(result()), 3);
}

// The range dialog has no close icon and no cancel: Esc leaves it open and
// draws nothing; Return from a range field takes the range and draws it.
TEST_F(Chart, EscLeavesTheRangeDialogOpenAndOnlyItsOKDrawsTheChart) {
  ui::installKeyboardConventions();
  makeSmallResult();
  bool escaped = false, drawnOnEsc = false, drawn = false;
  testsupport::whenModal<TFXRangeForm>([&](TFXRangeForm* range) {
    range->startColEdit->setFocus();
    QTest::keyClick(range->startColEdit, Qt::Key_Escape);
    escaped = true;
    EXPECT_TRUE(range->isVisible());
    if (!range->isVisible()) return;
    range->startRowEdit->setValue(2);
    range->endColEdit->setValue(2);
    escaped = false;
    QTest::keyClick(range->endColEdit, Qt::Key_Return);
  });
  testsupport::whenModal<TFXChartForm>([&](TFXChartForm* chart) {
    drawnOnEsc = escaped;
    drawn = true;
    EXPECT_EQ(chart->chartData().values, (Values{{1, 10}, {2, 20}, {3, 30}}));
    click(*chart, chart->Button2);
  });
  ShowFXChartForm(result());
  EXPECT_FALSE(drawnOnEsc);
  EXPECT_TRUE(drawn);
}

TEST_F(Chart, PrintingWithoutAPrinterWritesAPdf) {
  makeSmallResult();
  TFXChartForm form(1, 3, 2, 4, result());
  ASSERT_EQ(form.PrepareChart(), 1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  click(form, form.Button1);
  const QString pdf = dir_.filePath(QStringLiteral("统计图形.pdf"));
  EXPECT_EQ(seam_.lastText(), QStringLiteral("没有可用的打印机, 打印结果已存入文件: ") + pdf);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
  EXPECT_GT(file.size(), 2000);
}

}  // namespace
