#pragma once
// Chart3D: the three-dimensional form of the chart of "统计图形", drawn with
// Qt Data Visualization (OpenGL). The bar chart is a grid of bars, one row
// of bars per series; the point chart a cloud of points, one row of points
// per series; the line and curve charts one ribbon per series. The series
// names stand on the depth axis and the point names on the width axis; the
// legend under the chart (the form's) names every series in its colour. A
// pie has no three-dimensional form here.
#include "analysis/stats/chart_data.h"
#include "analysis/stats/chart_kind.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QStackedLayout;
class QAbstract3DGraph;
class Q3DBars;
class Q3DScatter;
class Q3DSurface;

namespace quelvora {

class Chart3D : public QWidget {
  Q_OBJECT

 public:
  explicit Chart3D(QWidget* parent = nullptr);
  ~Chart3D() override;

  // Whether three-dimensional charts can be drawn here: a windowing
  // platform with a working OpenGL (Qt's offscreen platform has none that
  // the graphs can use).
  static bool available();
  // Whether the chart kind has a 3-D form.
  static bool hasForm(ChartKind kind);

  // Draws the data in the kind; false (drawing nothing) for a kind without
  // a 3-D form.
  bool draw(const ChartData& data, ChartKind kind);

  // The graph drawn last (null before the first draw).
  QAbstract3DGraph* graph() const { return current_; }
  Q3DBars* bars() const { return bars_; }
  Q3DScatter* scatter() const { return scatter_; }
  Q3DSurface* surface() const { return surface_; }
  // The graph as drawn, for printing; null when nothing is drawn or the
  // graph cannot render.
  QImage image(QSize graphSize) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Styles the graph and puts it, in its container, into the stack.
  QWidget* embed(QAbstract3DGraph* graph, const char* name);
  void showGraph(QAbstract3DGraph* graph);
  void drawBars(const ChartData& data);
  void drawPoints(const ChartData& data);
  void drawRibbons(const ChartData& data, bool smooth);

  QStackedLayout* stack_ = nullptr;
  Q3DBars* bars_ = nullptr;
  Q3DScatter* scatter_ = nullptr;
  Q3DSurface* surface_ = nullptr;
  QWidget* barsBox_ = nullptr;
  QWidget* scatterBox_ = nullptr;
  QWidget* surfaceBox_ = nullptr;
  QAbstract3DGraph* current_ = nullptr;
};

}  // namespace quelvora
