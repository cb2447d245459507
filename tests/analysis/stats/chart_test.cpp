// The range dialog and the flat chart: the preset range, the series of a
// block of rows and items (and turned), the five kinds as Qt Charts series,
// points of equal names each at a place of their own, series each in a
// colour of its own, the all-zero and inverted ranges, the launcher keeping
// the current record, and printing into a PDF when there is no printer.
#include "analysis/stats/chart_colours.h"
#include "analysis/stats/fx_chart_form.h"
#include "analysis/stats/fx_range_form.h"
#include "platform/ui/keyboard_conventions.h"
#include "result_fixture.h"
#include "support/modal.h"
#include "support/pointer.h"

#include <QAbstractSeries>
#include <QBarCategoryAxis>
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

#include <set>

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

// The same two rows of two units, and three items named 合计: every point
// has a place of its own along the axis under its own name, and each value
// stands at its own point's place, normal and turned, in every kind drawn
// along the axis.
TEST_F(Chart, PointsOfEqualNamesEachHaveTheirOwnPlace) {
  const QStringList rowNames = {"全年总计", "一季度", "全年总计", "一季度"};
  const QStringList itemNames = {"合计", "食品", "合计", "纺织", "合计"};
  // Row r, item i (from 1) holds 10 r + i.
  std::vector<ResultRow> rows;
  for (int r = 1; r <= 4; ++r) {
    std::vector<std::string> values;
    for (int i = 1; i <= 5; ++i) values.push_back(std::to_string(10 * r + i));
    rows.push_back({rowNames[r - 1].toStdString(), std::to_string(r), values});
  }
  std::vector<std::string> items;
  for (const QString& n : itemNames) items.push_back(n.toStdString());
  makeResult(items, rows, "0");
  TFXChartForm form(1, 5, 1, 4, result());
  ASSERT_EQ(form.PrepareChart(), 1);
  form.setWindowState(Qt::WindowNoState);
  form.resize(900, 600);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  struct Case {
    bool turned;
    const char* kind;
  };
  const Case cases[] = {{false, "直方图"}, {true, "直方图"}, {false, "线图"},
                        {true, "线图"},    {false, "曲线图"}, {true, "点图"}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.kind) + (c.turned ? " turned" : "");
    if (form.TurnCheckBox->isChecked() != c.turned) click(form, form.TurnCheckBox);
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QString::fromUtf8(c.kind)));
    ASSERT_EQ(form.ComboBox1->currentText(), QString::fromUtf8(c.kind));
    QChart* chart = form.Chartfx->chart();
    chart->resize(form.Chartfx->size());  // laid out as it is drawn
    const QStringList& points = c.turned ? rowNames : itemNames;
    const auto n = points.size();
    auto value = [&](qsizetype s, qsizetype p) { return c.turned ? 10.0 * (p + 1) + s + 1 : 10.0 * (s + 1) + p + 1; };

    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr) << what;
    EXPECT_EQ(axis->count(), n) << what;
    const QFontMetricsF metrics(axis->labelsFont());
    for (qsizetype p = 0; p < std::min<qsizetype>(n, axis->count()); ++p) {
      // Its own name, as drawn.
      QString shown = axis->at(p);
      shown.remove(QChar(0x200B));
      EXPECT_EQ(shown, points[p]) << what << " point " << p;
      EXPECT_EQ(metrics.horizontalAdvance(axis->at(p)), metrics.horizontalAdvance(points[p])) << what << " point " << p;
    }
    // Point p of every series at the middle of place p of n along the plot.
    const QRectF plot = chart->plotArea();
    const auto series = chart->series();
    ASSERT_FALSE(series.isEmpty()) << what;
    auto placeOf = [&](double x) { return (chart->mapToPosition(QPointF(x, 0), series[0]).x() - plot.left()) / plot.width() * static_cast<double>(n) - 0.5; };
    for (qsizetype p = 0; p < n; ++p) EXPECT_NEAR(placeOf(static_cast<double>(p)), static_cast<double>(p), 1e-6) << what;
    const qsizetype seriesCount = c.turned ? itemNames.size() : rowNames.size();
    if (auto* bars = qobject_cast<QBarSeries*>(series[0])) {
      ASSERT_EQ(bars->count(), seriesCount) << what;
      for (qsizetype s = 0; s < seriesCount; ++s) {
        ASSERT_EQ(bars->barSets()[s]->count(), n) << what;
        for (qsizetype p = 0; p < n; ++p) EXPECT_EQ(bars->barSets()[s]->at(p), value(s, p)) << what << " " << s << "," << p;
      }
    } else {
      ASSERT_EQ(series.size(), seriesCount) << what;
      for (qsizetype s = 0; s < seriesCount; ++s) {
        auto* xy = qobject_cast<QXYSeries*>(series[s]);
        ASSERT_NE(xy, nullptr) << what;
        ASSERT_EQ(xy->count(), n) << what;
        for (qsizetype p = 0; p < n; ++p) EXPECT_EQ(xy->at(p), QPointF(static_cast<double>(p), value(s, p))) << what << " " << s << "," << p;
      }
    }
  }
}

// Twenty rows charted are twenty series, each in a colour of its own, the
// same in the chart as in the legend; no two of the first 60 series (nor
// pie slices) look alike.
TEST_F(Chart, SeriesEachHaveAColourOfTheirOwn) {
  std::vector<ResultRow> rows;
  for (int r = 1; r <= 20; ++r) rows.push_back({"全年总计", std::to_string(r), {std::to_string(r), "1"}});
  makeResult({"产值", "人数"}, rows, "0");
  TFXChartForm form(1, 2, 1, 20, result());
  ASSERT_EQ(form.PrepareChart(), 1);
  auto legendColours = [&] {
    std::vector<QRgb> out;
    for (const ChartLegend::Entry& e : form.Legend->entries()) out.push_back(e.colour.rgb());
    return out;
  };
  const std::vector<QRgb> legend = legendColours();
  ASSERT_EQ(legend.size(), 20u);
  EXPECT_EQ(std::set<QRgb>(legend.begin(), legend.end()).size(), 20u);
  auto* bars = qobject_cast<QBarSeries*>(form.Chartfx->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 20);
  for (int s = 0; s < 20; ++s) EXPECT_EQ(bars->barSets()[s]->color().rgb(), legend[s]) << s;
  form.ComboBox1->setCurrentIndex(TFXChartForm::Line - 1);
  const auto lines = form.Chartfx->chart()->series();
  ASSERT_EQ(lines.size(), 20);
  for (int s = 0; s < 20; ++s) EXPECT_EQ(qobject_cast<QXYSeries*>(lines[s])->color().rgb(), legend[s]) << s;

  // Told apart by eye: far apart in red, green and blue.
  auto apart = [](const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
  };
  for (const auto& [count, least] : {std::pair{20, 40.0}, std::pair{60, 25.0}})
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < i; ++j) {
        EXPECT_GE(apart(seriesColour(i), seriesColour(j)), least) << count << ": series " << j << " and " << i;
        EXPECT_GE(apart(sliceColour(i), sliceColour(j)), least) << count << ": slices " << j << " and " << i;
      }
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
