#pragma once
// TFXChartForm "统计图形": the chart of a block of rows and column items of a
// result table, drawn flat with Qt Charts or, with "三维立体图", in 3-D
// (Chart3D; the pie stays flat). Normally one series per row with one point
// per item; "转向显示" turns it: one series per item, one point per row.
#include "analysis/stats/chart_3d.h"
#include "analysis/stats/chart_data.h"
#include "analysis/stats/chart_kind.h"
#include "analysis/stats/chart_legend.h"
#include "platform/dbf/dbf.h"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
class QChartView;
class QStackedWidget;

namespace quelvora {

class TFXChartForm : public QDialog {
  Q_OBJECT

 public:
  // The chart kinds (ChartKind), the entries of ComboBox1 in order.
  using enum ChartKind;

  // Columns are column items (from 1); rows count from the first record of
  // the data file, the total row included.
  TFXChartForm(int firstCol, int lastCol, int firstRow, int lastRow, Data4* data, QWidget* owner = nullptr);
  ~TFXChartForm() override;

  // Reads the item names and row labels of the range and fills the chart.
  // 1 when the chart is to be shown.
  int PrepareChart();
  // Places the range's values as series and draws them. 0 (after the
  // message "所有数据都为零，不能分析!") when every value is zero, else 1.
  int FillChart();
  // Prints the chart on the default printer, or into a PDF file when there
  // is none. False when printing failed (after a message).
  bool PrintChart();

  const ChartData& chartData() const { return data_; }
  ChartKind chartType() const { return chartType_; }
  // The chart's 3-D state (set by "三维立体图"), and whether the chart is
  // shown in 3-D now (not for a pie, nor without OpenGL).
  bool chart3D() const { return chart3D_; }
  bool shows3D() const;

  QWidget* LMDSimplePanel1 = nullptr;
  QCheckBox* TurnCheckBox = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  // The flat chart, and the 3-D one (null where 3-D cannot be drawn); the
  // one shown stands in ChartArea.
  QChartView* Chartfx = nullptr;
  Chart3D* Chartfx3D = nullptr;
  QStackedWidget* ChartArea = nullptr;
  // The legend under the chart, flat or in 3-D: it wraps and scrolls, so
  // that any number of series fits the window.
  ChartLegend* Legend = nullptr;

 private:
  void ComboBox1Change(int index);
  void TurnCheckBoxClick() { FillChart(); }
  void CheckBox2Click();
  // Enables "三维立体图" where the kind has a 3-D form, saying why not
  // where it has none.
  void updateBox3D();
  // Builds the Qt chart of data_ in the current kind.
  void drawChart();

  int firstCol_, lastCol_, firstRow_, lastRow_;
  Data4* file_;
  std::vector<QString> itemNames_;
  std::vector<QString> rowLabels_;
  ChartData data_;
  ChartKind chartType_ = Bar;
  // The chart's own 3-D state until the box is touched: on, as the box
  // reads, where 3-D can be drawn.
  bool chart3D_ = true;
};

// Asks for the range of rows and items and shows their chart; the data
// file's current record is kept.
void ShowFXChartForm(Data4* data);

}  // namespace quelvora
