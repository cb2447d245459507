// The 3-D chart on a real display: a block of 3 rows by 2 items as rows of
// bars (and turned), as points and as ribbons, read back from the graphs'
// data proxies with their labels; the pie staying flat; the box switching
// between flat and 3-D; keys pressed in the graph; Return pressing no
// default button; the graph rendering, and printing it.
#include "../stats/result_fixture.h"
#include "analysis/stats/chart_3d.h"
#include "analysis/stats/chart_colours.h"
#include "analysis/stats/fx_chart_form.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/pointer.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPieSeries>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DScatter>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QScatter3DSeries>
#include <QtDataVisualization/QScatterDataProxy>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Mesa's software OpenGL draws in the calling thread, not in worker threads
// of its own: the leak checker, which stops every thread at exit, then
// meets none of them mid-way (it crashed now and then when it did).
const bool kDrawInOneThread = setenv("LP_NUM_THREADS", "0", 0) == 0;

// Mesa unloads its OpenGL driver when the display closes at exit, while
// the driver's own caches are still allocated; the leak checker then sees
// them as leaks of an unknown module. Once OpenGL is up, every driver
// loaded (the .so files under a dri directory) is kept to the end.
void keepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

using namespace quelvora;
using namespace statstest;
using Values = std::vector<std::vector<double>>;

QStringList names(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* s : list) out << QString::fromUtf8(s);
  return out;
}

// What a 3-D graph holds, series by series (the bar graph's rows count as
// its series), with the names on its axes.
struct Read3D {
  QStringList series;
  QStringList points;
  Values values;
};

Read3D readBars(Q3DBars* graph) {
  Read3D out;
  const QBarDataProxy* proxy = graph->seriesList().front()->dataProxy();
  out.series = proxy->rowLabels();
  out.points = proxy->columnLabels();
  for (int r = 0; r < proxy->rowCount(); ++r) {
    out.values.emplace_back();
    for (const QBarDataItem& item : *proxy->rowAt(r)) out.values.back().push_back(item.value());
  }
  EXPECT_EQ(graph->rowAxis()->labels(), out.series);
  EXPECT_EQ(graph->columnAxis()->labels(), out.points);
  return out;
}

// Series s of the point graph lies at depth s, point p at width p.
Read3D readPoints(Q3DScatter* graph) {
  Read3D out;
  const auto list = graph->seriesList();
  for (qsizetype s = 0; s < list.size(); ++s) {
    out.series << list[s]->name();
    out.values.emplace_back();
    const QScatterDataProxy* proxy = list[s]->dataProxy();
    for (int i = 0; i < proxy->itemCount(); ++i) {
      const QVector3D at = proxy->itemAt(i)->position();
      EXPECT_EQ(at.x(), i);
      EXPECT_EQ(at.z(), s);
      out.values.back().push_back(at.y());
    }
  }
  out.points = graph->axisX()->labels();
  EXPECT_EQ(graph->axisZ()->labels(), out.series);
  return out;
}

// A ribbon is two rows (front and back edge) of the same line; a curve
// passes through the points every `step` places.
Read3D readRibbons(Q3DSurface* graph, int step) {
  Read3D out;
  const auto list = graph->seriesList();
  for (qsizetype s = 0; s < list.size(); ++s) {
    out.series << list[s]->name();
    out.values.emplace_back();
    const QSurfaceDataProxy* proxy = list[s]->dataProxy();
    EXPECT_EQ(proxy->rowCount(), 2);
    EXPECT_LT(proxy->itemAt(0, 0)->z(), s);
    EXPECT_GT(proxy->itemAt(1, 0)->z(), s);
    for (int c = 0; c < proxy->columnCount(); ++c) EXPECT_EQ(proxy->itemAt(0, c)->y(), proxy->itemAt(1, c)->y());
    for (int c = 0; c < proxy->columnCount(); c += step) {
      EXPECT_EQ(proxy->itemAt(0, c)->x(), c / step);
      out.values.back().push_back(proxy->itemAt(0, c)->y());
    }
  }
  out.points = graph->axisX()->labels();
  EXPECT_EQ(graph->axisZ()->labels(), out.series);
  return out;
}

// Whether an image shows a drawing: many pixels and colours besides its
// background.
bool drawsSomething(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb background = image.pixel(0, 0);
  std::set<QRgb> colours;
  long others = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QRgb c = image.pixel(x, y); c != background) ++others, colours.insert(c);
  return others > image.width() * image.height() / 40 && colours.size() > 20;
}

class Chart3DForm : public ResultFixture {
 protected:
  void SetUp() override {
    ResultFixture::SetUp();
    ASSERT_TRUE(kDrawInOneThread);
    ASSERT_TRUE(Chart3D::available()) << "no OpenGL on the display " << qgetenv("DISPLAY").constData();
    keepGlDriversLoaded();
    // A total row and three data rows of three items.
    makeResult({"产值", "人数", "利润"}, {{"合计", "1", {"6", "60", "600"}},
                                          {"甲", "1", {"1", "10", "100"}},
                                          {"乙", "2", {"2", "20", "200"}},
                                          {"丙", "3", {"3", "30", "-300"}}});
  }
  // The chart of the data rows 2 to 4 and items 2 and 3, shown.
  std::unique_ptr<TFXChartForm> openChart() {
    auto form = std::make_unique<TFXChartForm>(2, 3, 2, 4, result());
    EXPECT_EQ(form->PrepareChart(), 1);
    form->setWindowState(Qt::WindowNoState);
    form->resize(900, 640);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), 30000));
    return form;
  }
  static void click(QWidget& window, QWidget* w) {
    testsupport::Pointer(window).click(w->mapTo(&window, w->rect().center()));
  }
  static void choose(TFXChartForm& form, const char* kind) {
    form.ComboBox1->setFocus();
    const int index = form.ComboBox1->findText(QString::fromUtf8(kind));
    while (form.ComboBox1->currentIndex() != index)
      QTest::keyClick(form.ComboBox1, form.ComboBox1->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  }
};

const Read3D kNormal = {names({"甲", "乙", "丙"}), names({"人数", "利润"}), {{10, 100}, {20, 200}, {30, -300}}};
const Read3D kTurned = {names({"人数", "利润"}), names({"甲", "乙", "丙"}), {{10, 20, 30}, {100, 200, -300}}};

QStringList legendNames(const TFXChartForm& form) {
  QStringList out;
  for (const ChartLegend::Entry& e : form.Legend->entries()) out << e.name;
  return out;
}

void expectRead(const Read3D& got, const Read3D& want, const std::string& what) {
  EXPECT_EQ(got.series, want.series) << what;
  EXPECT_EQ(got.points, want.points) << what;
  EXPECT_EQ(got.values, want.values) << what;
}

TEST_F(Chart3DForm, TheBarsAreOneRowPerSeriesAndTurnWithTheChart) {
  auto form = openChart();
  // The box reads checked and the chart opens in 3-D as 直方图.
  EXPECT_TRUE(form->CheckBox2->isChecked());
  EXPECT_TRUE(form->CheckBox2->isEnabled());
  ASSERT_TRUE(form->shows3D());
  EXPECT_EQ(form->ChartArea->currentWidget(), form->Chartfx3D);
  ASSERT_EQ(form->Chartfx3D->graph(), form->Chartfx3D->bars());
  expectRead(readBars(form->Chartfx3D->bars()), kNormal, "normal");
  // Each row of bars in the colour its legend entry shows.
  const QList<QColor> rowColours = form->Chartfx3D->bars()->seriesList().front()->rowColors();
  EXPECT_EQ(rowColours, (QList<QColor>{seriesColour(0), seriesColour(1), seriesColour(2)}));
  EXPECT_EQ(legendNames(*form), kNormal.series);
  EXPECT_TRUE(drawsSomething(form->Chartfx3D->bars()->renderToImage(0, QSize(400, 300))));

  click(*form, form->TurnCheckBox);
  ASSERT_TRUE(form->TurnCheckBox->isChecked());
  expectRead(readBars(form->Chartfx3D->bars()), kTurned, "turned");
  EXPECT_EQ(legendNames(*form), kTurned.series);
  click(*form, form->TurnCheckBox);
  expectRead(readBars(form->Chartfx3D->bars()), kNormal, "turned back");
  EXPECT_EQ(seam_.events.size(), 0u);
}

TEST_F(Chart3DForm, PointsLinesAndCurvesHaveTheir3DFormsThePieStaysFlat) {
  auto form = openChart();
  struct Case {
    const char* kind;
    bool turned;
  };
  for (const Case c : {Case{"点图", false}, Case{"点图", true}, Case{"线图", false}, Case{"线图", true},
                       Case{"曲线图", false}, Case{"曲线图", true}}) {
    const std::string what = std::string(c.kind) + (c.turned ? " turned" : "");
    if (form->TurnCheckBox->isChecked() != c.turned) click(*form, form->TurnCheckBox);
    choose(*form, c.kind);
    ASSERT_TRUE(form->shows3D()) << what;
    EXPECT_TRUE(form->CheckBox2->isEnabled()) << what;
    Chart3D& chart = *form->Chartfx3D;
    const Read3D& want = c.turned ? kTurned : kNormal;
    if (chart.graph() == chart.scatter()) {
      EXPECT_EQ(form->chartType(), TFXChartForm::Points) << what;
      expectRead(readPoints(chart.scatter()), want, what);
    } else {
      ASSERT_EQ(chart.graph(), chart.surface()) << what;
      const bool curve = form->chartType() == TFXChartForm::Curve;
      EXPECT_EQ(chart.surface()->seriesList().front()->dataProxy()->columnCount(),
                curve ? (want.points.size() - 1) * 12 + 1 : want.points.size())
          << what;
      expectRead(readRibbons(chart.surface(), curve ? 12 : 1), want, what);
    }
    EXPECT_TRUE(drawsSomething(chart.graph()->renderToImage(0, QSize(400, 300)))) << what;
  }

  choose(*form, "饼图");
  EXPECT_FALSE(form->shows3D());
  EXPECT_EQ(form->ChartArea->currentWidget(), form->Chartfx);
  EXPECT_NE(qobject_cast<QPieSeries*>(form->Chartfx->chart()->series().value(0)), nullptr);
  // The box says the pie has no 3-D form, and keeps its state for the rest.
  EXPECT_FALSE(form->CheckBox2->isEnabled());
  EXPECT_TRUE(form->CheckBox2->isChecked());
  EXPECT_FALSE(form->CheckBox2->toolTip().isEmpty());
  choose(*form, "直方图");
  EXPECT_TRUE(form->CheckBox2->isEnabled());
  EXPECT_TRUE(form->CheckBox2->toolTip().isEmpty());
  ASSERT_TRUE(form->shows3D());
  expectRead(readBars(form->Chartfx3D->bars()), kTurned, "bars after the pie");
}

TEST_F(Chart3DForm, TheBoxSwitchesBetweenFlatAnd3D) {
  auto form = openChart();
  click(*form, form->CheckBox2);
  EXPECT_FALSE(form->CheckBox2->isChecked());
  EXPECT_FALSE(form->chart3D());
  EXPECT_EQ(form->ChartArea->currentWidget(), form->Chartfx);
  EXPECT_NE(qobject_cast<QBarSeries*>(form->Chartfx->chart()->series().value(0)), nullptr);
  // The state holds for every kind until the box is touched again.
  choose(*form, "点图");
  EXPECT_EQ(form->ChartArea->currentWidget(), form->Chartfx);
  form->CheckBox2->setFocus();
  QTest::keyClick(form->CheckBox2, Qt::Key_Space);
  EXPECT_TRUE(form->chart3D());
  EXPECT_EQ(form->ChartArea->currentWidget(), form->Chartfx3D);
  expectRead(readPoints(form->Chartfx3D->scatter()), kNormal, "points");
}

// The window has no default button: Return on the chart-type list or on a
// check box prints nothing; Return on the focused print button prints.
TEST_F(Chart3DForm, ReturnPrintsOnlyFromThePrintButton) {
  ui::installKeyboardConventions();  // as both programs do at start
  auto form = openChart();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const QString pdf = dir_.filePath(QStringLiteral("统计图形.pdf"));
  for (QWidget* w : std::initializer_list<QWidget*>{form->ComboBox1, form->CheckBox2, form->TurnCheckBox}) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(seam_.events.empty()) << seam_.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(form->isVisible());
  }
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("直方图"));
  EXPECT_TRUE(form->CheckBox2->isChecked());
  form->Button1->setFocus();
  QTest::keyClick(form->Button1, Qt::Key_Return);
  EXPECT_EQ(seam_.lastText(), QStringLiteral("没有可用的打印机, 打印结果已存入文件: ") + pdf);
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(Chart3DForm, TheGraphsKeysBelongToTheForm) {
  auto form = openChart();
  // A click puts the keyboard into the graph's own window; Escape there
  // still leaves the form, as its close button does.
  QWindow* graph = form->Chartfx3D->graph();
  QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(graph->width() / 2, graph->height() / 2));
  QTest::keyClick(graph, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(Chart3DForm, PrintingDrawsThe3DChartAsAnImage) {
  auto form = openChart();
  const QImage image = form->Chartfx3D->image(QSize(600, 400));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(600, 400));
  EXPECT_TRUE(drawsSomething(image));

  const QString pdf = dir_.filePath(QStringLiteral("统计图形.pdf"));
  auto printed = [&] {
    click(*form, form->Button1);
    EXPECT_EQ(seam_.lastText(), QStringLiteral("没有可用的打印机, 打印结果已存入文件: ") + pdf);
    QFile file(pdf);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  // In 3-D the page holds the rendered image; flat, the chart's drawing.
  const QByteArray in3D = printed();
  EXPECT_TRUE(in3D.startsWith("%PDF-"));
  EXPECT_TRUE(in3D.contains("/Subtype /Image"));
  click(*form, form->CheckBox2);
  const QByteArray flat = printed();
  EXPECT_TRUE(flat.startsWith("%PDF-"));
  EXPECT_FALSE(flat.contains("/Subtype /Image"));
}

// Many series in the maximised window on a 1280x1024 screen with a window
// manager: the window, its buttons, the chart and the legend stay on the
// screen, in 3-D and flat; every series has a colour of its own, the same
// in the 3-D bars and the legend; the legend names every series on rows
// within its width, and past a few rows it scrolls (to its last entry)
// rather than taking the chart's height.
TEST_F(Chart3DForm, ManySeriesFitTheScreenIn3DAndFlat) {
  // 20 series of six items; 60 series of one item, whose legend scrolls.
  for (const auto& [series, items] : {std::pair{20, 6}, std::pair{60, 1}}) {
    const std::string what = std::to_string(series) + " series";
    std::vector<ResultRow> rows;
    QStringList labels;
    for (int r = 1; r <= series; ++r) {
      const std::string label = "第" + std::to_string(r) + "期 本期合计";
      rows.push_back({label, std::to_string(r), {"1", "2", "3", "4", "5", std::to_string(r)}});
      labels << QString::fromStdString(label);
    }
    makeResult({"产值", "人数", "利润", "税金", "工资", "资产"}, rows, "0");
    TFXChartForm form(1, items, 1, series, result());
    ASSERT_EQ(form.PrepareChart(), 1) << what;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 30000)) << what;
    const QRect screen = form.screen()->availableGeometry();
    ASSERT_LE(screen.width(), 1280) << what;
    auto onScreen = [&](const QWidget* w) { return screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())); };
    auto fits = [&](const std::string& how) {
      // The window manager maximises the window.
      (void)QTest::qWaitFor([&] { return form.frameGeometry().width() >= screen.width(); }, 10000);
      EXPECT_LE(form.minimumSizeHint().width(), screen.width()) << how;
      EXPECT_TRUE(screen.contains(form.frameGeometry())) << how << ": " << form.frameGeometry().width() << "x"
                                                         << form.frameGeometry().height();
      for (const QWidget* w : {static_cast<const QWidget*>(form.Button1), static_cast<const QWidget*>(form.Button2),
                               static_cast<const QWidget*>(form.ChartArea), static_cast<const QWidget*>(form.Legend)}) {
        EXPECT_TRUE(w->isVisible()) << how << ": " << w->objectName().toStdString();
        EXPECT_TRUE(onScreen(w)) << how << ": " << w->objectName().toStdString();
      }
      EXPECT_EQ(legendNames(form), labels) << how;
      // Each series in a colour of its own, the 3-D bars in the legend's.
      QList<QColor> colours;
      std::set<QRgb> different;
      for (const ChartLegend::Entry& e : form.Legend->entries()) colours << e.colour, different.insert(e.colour.rgb());
      EXPECT_EQ(different.size(), static_cast<std::size_t>(series)) << how;
      if (form.shows3D()) {
        EXPECT_EQ(form.Chartfx3D->bars()->seriesList().front()->rowColors(), colours) << how;
      }
      QWidget* area = form.Legend->entriesArea();
      const std::vector<QRect> boxes = form.Legend->layoutAt(area->width());
      ASSERT_EQ(boxes.size(), static_cast<std::size_t>(series)) << how;
      for (const QRect& box : boxes) EXPECT_LE(box.right(), area->width()) << how;
      EXPECT_GE(boxes.back().top(), boxes.front().bottom()) << how << ": the entries wrap";
      EXPECT_LE(form.Legend->height(), form.height() / 4) << how;
      EXPECT_GT(form.ChartArea->height(), form.height() / 2) << how;
      // The last entry can be scrolled to and then lies within the legend.
      form.Legend->ensureVisible(boxes.back().center().x(), boxes.back().center().y());
      const QRect shown(area->mapTo(form.Legend->viewport(), boxes.back().topLeft()), boxes.back().size());
      EXPECT_TRUE(form.Legend->viewport()->rect().contains(shown)) << how;
    };
    ASSERT_TRUE(form.shows3D()) << what;
    fits(what + " in 3-D");
    // Flat, by the keyboard: Space on the box.
    form.CheckBox2->setFocus();
    QTest::keyClick(form.CheckBox2, Qt::Key_Space);
    ASSERT_FALSE(form.shows3D()) << what;
    fits(what + " flat");
  }
}

}  // namespace
