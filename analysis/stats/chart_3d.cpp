#include "analysis/stats/chart_3d.h"

#include "analysis/stats/chart_colours.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScatter>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QScatter3DSeries>
#include <QtDataVisualization/QScatterDataProxy>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>

#include <algorithm>
#include <cmath>

namespace quelvora {

namespace {

// Values carry one decimal on the value axis, as in the flat chart.
const QString kValueFormat = QStringLiteral("%.1f");
// Half the depth of a ribbon, in series slots.
constexpr float kRibbonHalfDepth = 0.3f;
// Steps between two points of a curve.
constexpr int kCurveSteps = 12;

// A value axis that shows names: slot i (from 0) spans i - 0.5 .. i + 0.5
// and is labelled with name i at its middle, grid lines between the slots.
// The graphs work on copies of the formatter, so the names go with them.
class NamesFormatter : public QValue3DAxisFormatter {
 public:
  explicit NamesFormatter(QStringList names = {}) : names_(std::move(names)) {}

 protected:
  QValue3DAxisFormatter* createNewInstance() const override { return new NamesFormatter; }
  void populateCopy(QValue3DAxisFormatter& copy) const override {
    QValue3DAxisFormatter::populateCopy(copy);
    static_cast<NamesFormatter&>(copy).names_ = names_;
  }
  void recalculate() override {
    const auto n = static_cast<float>(std::max<qsizetype>(names_.size(), 1));
    gridPositions().clear();
    subGridPositions().clear();
    labelPositions().clear();
    labelStrings().clear();
    for (qsizetype i = 0; i <= names_.size(); ++i) gridPositions() << static_cast<float>(i) / n;
    for (qsizetype i = 0; i < names_.size(); ++i) {
      labelPositions() << (static_cast<float>(i) + 0.5f) / n;
      labelStrings() << names_[i];
    }
  }
  QString stringForValue(qreal value, const QString&) const override {
    const auto i = static_cast<qsizetype>(std::lround(value));
    return i >= 0 && i < names_.size() ? names_[i] : QString();
  }

 private:
  QStringList names_;
};

QStringList toList(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

// An axis over the slots of these names.
void nameAxis(QValue3DAxis* axis, const std::vector<QString>& names) {
  axis->setFormatter(new NamesFormatter(toList(names)));
  const auto n = static_cast<float>(std::max<std::size_t>(names.size(), 1));
  axis->setRange(-0.5f, n - 0.5f);
  axis->setAutoAdjustRange(false);
}

// The value axis: from 0 (or the lowest value) to the highest value.
void valueAxis(QValue3DAxis* axis, const ChartData& data) {
  double lo = 0, hi = 0;
  for (const auto& series : data.values)
    for (double v : series) lo = std::min(lo, v), hi = std::max(hi, v);
  axis->setLabelFormat(kValueFormat);
  axis->setRange(static_cast<float>(lo), static_cast<float>(hi > lo ? hi : lo + 1));
}

// The look the three graphs share: a light theme in the program's font,
// no shadows (software OpenGL draws them slowly), viewed from the front
// right and a little above, so that ribbons show their faces.
void styleGraph(QAbstract3DGraph* graph) {
  graph->activeTheme()->setType(Q3DTheme::ThemeQt);
  QFont font = QApplication::font();
  font.setPointSize(30);
  graph->activeTheme()->setFont(font);
  graph->activeTheme()->setColorStyle(Q3DTheme::ColorStyleUniform);
  graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
  graph->scene()->activeCamera()->setCameraPosition(35.0f, 22.0f, 100.0f);
}

// A smooth curve through the points (Catmull-Rom), kCurveSteps steps
// between two neighbours, as (x, value) pairs; the points themselves are
// among them, at every kCurveSteps-th place.
std::vector<std::pair<float, float>> curveThrough(const std::vector<double>& y) {
  std::vector<std::pair<float, float>> out;
  const auto n = y.size();
  if (n < 2) {
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(static_cast<float>(i), static_cast<float>(y[i]));
    return out;
  }
  auto at = [&](std::ptrdiff_t i) { return y[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))]; };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto k = static_cast<std::ptrdiff_t>(i);
    const double p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    for (int s = 0; s < kCurveSteps; ++s) {
      const double t = static_cast<double>(s) / kCurveSteps;
      const double v = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                              (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
      out.emplace_back(static_cast<float>(static_cast<double>(i) + t), static_cast<float>(v));
    }
  }
  out.emplace_back(static_cast<float>(n - 1), static_cast<float>(y.back()));
  return out;
}

}  // namespace

Chart3D::Chart3D(QWidget* parent) : QWidget(parent) {
  setObjectName("Chart3D");
  stack_ = new QStackedLayout(this);
}

Chart3D::~Chart3D() = default;

bool Chart3D::available() {
  static const bool ok = [] {
    // The offscreen and framebuffer platforms give the graphs no window
    // they can draw into (a graph made there crashes in its constructor).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("vnc") || platform == QLatin1String("linuxfb"))
      return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    return surface.isValid() && context.makeCurrent(&surface);
  }();
  return ok;
}

bool Chart3D::hasForm(ChartKind kind) { return kind != Pie; }

bool Chart3D::eventFilter(QObject* watched, QEvent* event) {
  // A graph is a window of its own and takes the keyboard when clicked (to
  // turn it with the mouse); its keys belong to the form, so that Escape,
  // Return and Tab work there as everywhere.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) {
    QCoreApplication::sendEvent(window(), event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* Chart3D::embed(QAbstract3DGraph* graph, const char* name) {
  styleGraph(graph);
  graph->installEventFilter(this);
  QWidget* box = QWidget::createWindowContainer(graph, this);
  box->setObjectName(name);
  stack_->addWidget(box);
  return box;
}

void Chart3D::showGraph(QAbstract3DGraph* graph) {
  current_ = graph;
  stack_->setCurrentWidget(graph == bars_ ? barsBox_ : graph == scatter_ ? scatterBox_ : surfaceBox_);
}

bool Chart3D::draw(const ChartData& data, ChartKind kind) {
  if (!hasForm(kind)) return false;
  switch (kind) {
    case Bar: drawBars(data); break;
    case Points: drawPoints(data); break;
    default: drawRibbons(data, kind == Curve); break;
  }
  return true;
}

void Chart3D::drawBars(const ChartData& data) {
  if (!bars_) {
    bars_ = new Q3DBars;
    bars_->valueAxis()->setLabelFormat(kValueFormat);
    auto* series = new QBar3DSeries;
    series->setMesh(QAbstract3DSeries::MeshBevelBar);
    series->setItemLabelFormat(QStringLiteral("@rowLabel, @colLabel: @valueLabel"));
    bars_->addSeries(series);
    barsBox_ = embed(bars_, "Chart3DBars");
  }
  // One row of bars per series, one bar per point; each row in its
  // series' colour.
  auto* rows = new QBarDataArray;
  QList<QColor> colours;
  for (std::size_t s = 0; s < data.values.size(); ++s) {
    auto* row = new QBarDataRow;
    for (double v : data.values[s]) row->append(QBarDataItem(static_cast<float>(v)));
    rows->append(row);
    colours << seriesColour(s);
  }
  QBar3DSeries* series = bars_->seriesList().front();
  series->dataProxy()->resetArray(rows, toList(data.seriesNames), toList(data.pointNames));
  series->setRowColors(colours);
  valueAxis(bars_->valueAxis(), data);
  // The floor lies at 0 and would hide the bars that grow down from it:
  // with a negative value the graph draws its grid without the walls.
  bars_->activeTheme()->setBackgroundEnabled(bars_->valueAxis()->min() >= 0);
  showGraph(bars_);
}

void Chart3D::drawPoints(const ChartData& data) {
  if (!scatter_) {
    scatter_ = new Q3DScatter;
    scatterBox_ = embed(scatter_, "Chart3DPoints");
  }
  for (QScatter3DSeries* old : scatter_->seriesList()) {
    scatter_->removeSeries(old);
    delete old;
  }
  // Series s lies at depth s, its point p at width p.
  for (std::size_t s = 0; s < data.values.size(); ++s) {
    auto* items = new QScatterDataArray;
    for (std::size_t p = 0; p < data.values[s].size(); ++p)
      items->append(QScatterDataItem(
          QVector3D(static_cast<float>(p), static_cast<float>(data.values[s][p]), static_cast<float>(s))));
    auto* series = new QScatter3DSeries;
    series->setName(data.seriesNames[s]);
    series->setMesh(QAbstract3DSeries::MeshSphere);
    series->setMeshSmooth(true);
    series->setBaseColor(seriesColour(s));
    series->setItemLabelFormat(QStringLiteral("@seriesName, @xLabel: @yLabel"));
    series->dataProxy()->resetArray(items);
    scatter_->addSeries(series);
  }
  nameAxis(scatter_->axisX(), data.pointNames);
  nameAxis(scatter_->axisZ(), data.seriesNames);
  valueAxis(scatter_->axisY(), data);
  showGraph(scatter_);
}

void Chart3D::drawRibbons(const ChartData& data, bool smooth) {
  if (!surface_) {
    surface_ = new Q3DSurface;
    surfaceBox_ = embed(surface_, "Chart3DRibbons");
  }
  for (QSurface3DSeries* old : surface_->seriesList()) {
    surface_->removeSeries(old);
    delete old;
  }
  // Series s is a ribbon at depth s: two rows of the same values, the
  // front and back edge; a curve passes through the points smoothly.
  for (std::size_t s = 0; s < data.values.size(); ++s) {
    const std::vector<double>& y = data.values[s];
    std::vector<std::pair<float, float>> line;
    if (smooth) {
      line = curveThrough(y);
    } else {
      for (std::size_t p = 0; p < y.size(); ++p) line.emplace_back(static_cast<float>(p), static_cast<float>(y[p]));
    }
    // A single point still makes a ribbon: a short flat piece.
    if (line.size() == 1) line = {{-kRibbonHalfDepth, line[0].second}, {kRibbonHalfDepth, line[0].second}};
    auto* rows = new QSurfaceDataArray;
    for (const float z : {static_cast<float>(s) - kRibbonHalfDepth, static_cast<float>(s) + kRibbonHalfDepth}) {
      auto* row = new QSurfaceDataRow;
      for (const auto& [x, v] : line) row->append(QSurfaceDataItem(QVector3D(x, v, z)));
      rows->append(row);
    }
    auto* series = new QSurface3DSeries;
    series->setName(data.seriesNames[s]);
    series->setDrawMode(QSurface3DSeries::DrawSurface);
    series->setFlatShadingEnabled(false);
    series->setBaseColor(seriesColour(s));
    series->setItemLabelFormat(QStringLiteral("@seriesName, @xLabel: @yLabel"));
    series->dataProxy()->resetArray(rows);
    surface_->addSeries(series);
  }
  nameAxis(surface_->axisX(), data.pointNames);
  nameAxis(surface_->axisZ(), data.seriesNames);
  valueAxis(surface_->axisY(), data);
  showGraph(surface_);
}

QImage Chart3D::image(QSize graphSize) const {
  if (!current_ || graphSize.isEmpty()) return {};
  return current_->renderToImage(4, graphSize);
}

}  // namespace quelvora
