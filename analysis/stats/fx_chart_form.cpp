/*
 * Builds the "统计图形" dialog and fills it from a block of the data file. PrepareChart reads the item
 * names and row labels. FillChart reads the block into data_, one series per row, or one per item
 * when turned. drawChart then builds a fresh Qt chart and the legend entries from data_, and hands
 * the same data_ to the 3-D view when that is shown. PrintChart renders whichever chart is shown,
 * with the whole legend, to the printer or a PDF. ShowFXChartForm asks for the range, runs the
 * dialog and puts the file back on its record.
 */
#include "analysis/stats/fx_chart_form.h"

#include "analysis/fxdef/form_parts.h"
#include "analysis/stats/chart_categories.h"
#include "analysis/stats/chart_colours.h"
#include "analysis/stats/fx_range_form.h"
#include "analysis/stats/item_names.h"
#include "analysis/stats/result_rows.h"
#include "data/grid/print_target.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPainter>
#include <QGraphicsSimpleTextItem>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quelvora {

namespace {

// A value counts as not zero when its magnitude is at least 0.0001.
bool notZero(double v) { return std::trunc(v * 10000.0) != 0.0; }

// The file in the home directory that PrintTarget falls back to when there is no printer.
QString chartPdfPath() { return QDir::home().filePath(QString::fromUtf8("统计图形.pdf")); }

}  // namespace

// Every widget is created and laid out before any signal is connected, so building the form draws
// nothing. The first chart comes from PrepareChart.
TFXChartForm::TFXChartForm(int firstCol, int lastCol, int firstRow, int lastRow, Data4* data, QWidget* owner)
    : QDialog(owner, Qt::Window),
      firstCol_(firstCol),
      lastCol_(lastCol),
      firstRow_(firstRow),
      lastRow_(lastRow),
      file_(data) {
  setWindowTitle(QStringLiteral("统计图形"));
  setObjectName("TFXChartForm");
  setSizeGripEnabled(true);
  LMDSimplePanel1 = new QWidget(this);
  LMDSimplePanel1->setObjectName("LMDSimplePanel1");
  TurnCheckBox = new QCheckBox(QStringLiteral("转向显示"), LMDSimplePanel1);
  TurnCheckBox->setObjectName("TurnCheckBox");
  CheckBox2 = new QCheckBox(QStringLiteral("三维立体图"), LMDSimplePanel1);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setChecked(true);
  ComboBox1 = new QComboBox(LMDSimplePanel1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({QStringLiteral("线图"), QStringLiteral("直方图"), QStringLiteral("曲线图"),
                       QStringLiteral("点图"), QStringLiteral("饼图")});
  // The combo index is the kind minus one; ComboBox1Change maps it back with index + 1.
  ComboBox1->setCurrentIndex(Bar - 1);
  Button1 = namedButton("&P.打印", "Button1", LMDSimplePanel1);
  Button2 = namedButton("&X.关闭", "Button2", LMDSimplePanel1);
  auto* top = new QHBoxLayout(LMDSimplePanel1);
  top->addWidget(TurnCheckBox);
  top->addWidget(CheckBox2);
  top->addWidget(ComboBox1);
  top->addStretch();
  top->addWidget(Button1);
  top->addWidget(Button2);
  ChartArea = new QStackedWidget(this);
  ChartArea->setObjectName("ChartArea");
  Chartfx = new QChartView(ChartArea);
  Chartfx->setObjectName("Chartfx");
  Chartfx->setRenderHint(QPainter::Antialiasing);
  ChartArea->addWidget(Chartfx);
  // When 3-D is unavailable, Chartfx3D stays null, and shows3D and updateBox3D both test for that.
  if (Chart3D::available()) {
    Chartfx3D = new Chart3D(ChartArea);
    ChartArea->addWidget(Chartfx3D);
  } else {
    // Without OpenGL every chart is flat: the box is off and says why.
    chart3D_ = false;
    CheckBox2->setChecked(false);
  }
  // This has to run after Chartfx3D is decided, because it tests it.
  updateBox3D();
  Legend = new ChartLegend(this);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(LMDSimplePanel1);
  main->addWidget(ChartArea, 1);
  main->addWidget(Legend);
  // The window opens maximized; 900×600 is the size it returns to when restored.
  resize(900, 600);
  setWindowState(Qt::WindowMaximized);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFXChartForm::ComboBox1Change);
  connect(TurnCheckBox, &QCheckBox::clicked, this, &TFXChartForm::TurnCheckBoxClick);
  connect(CheckBox2, &QCheckBox::clicked, this, &TFXChartForm::CheckBox2Click);
  connect(Button1, &QPushButton::clicked, this, &TFXChartForm::PrintChart);
  connect(Button2, &QPushButton::clicked, this, &QDialog::close);
}

TFXChartForm::~TFXChartForm() = default;

int TFXChartForm::PrepareChart() {
  itemNames_.clear();
  const std::vector<std::string> names = resultItemNames(false);
  // Column c is the c-th item, so its name is names[c - 1]. For example, with two names, column 3
  // is shown as "3".
  for (int c = firstCol_; c <= lastCol_; ++c) {
    // A column beyond the items is named by its number.
    const auto i = static_cast<std::size_t>(c - 1);
    itemNames_.push_back(i < names.size() ? text::decode(names[i]) : QString::number(c));
  }
  rowLabels_.clear();
  if (file_) {
    // Labels stop at the first failed move, usually the end of the file, so rowLabels_ can be
    // shorter than the range.
    int rc = goRecord(file_, firstRow_);
    for (int r = firstRow_; r <= lastRow_ && rc == 0; ++r, rc = d4skip(file_, 1))
      rowLabels_.push_back(text::decode(rowLabel(file_)));
  }
  ComboBox1->setCurrentIndex(Bar - 1);
  return FillChart();
}

int TFXChartForm::FillChart() {
  // A reversed range, such as first row 5 and last row 3, gives a count of zero or less. The block
  // then stays empty, and the all-zero message follows.
  const int rows = lastRow_ - firstRow_ + 1;
  const int items = lastCol_ - firstCol_ + 1;
  const bool turned = TurnCheckBox->isChecked();
  data_ = ChartData{};
  // The block as read, row by row; rows stop at the end of the file.
  std::vector<std::vector<double>> block;
  if (file_ && rows > 0 && items > 0) {
    std::vector<Field4*> fields;
    // Column 1 maps to field kFirstItemField, as in readItemValues. A missing field reads 0.
    for (int p = 0; p < items; ++p) fields.push_back(d4fieldJ(file_, firstCol_ + p + kFirstItemField - 1));
    int rc = goRecord(file_, firstRow_);
    for (int r = 0; r < rows && rc == 0; ++r, rc = d4skip(file_, 1)) {
      std::vector<double> row;
      for (const Field4* f : fields) row.push_back(f ? f->getDouble() : 0.0);
      block.push_back(std::move(row));
    }
  }
  // A series or point with no name, because it lies past the labels or names read, gets an empty
  // one.
  auto label = [](const std::vector<QString>& list, std::size_t i) { return i < list.size() ? list[i] : QString(); };
  // Example: 3 rows × 2 items give 3 series of 2 points here. When turned, they give 2 series of 3
  // points, with block[r][p] landing in values[p][r].
  if (!turned) {
    data_.values = block;
    for (std::size_t s = 0; s < block.size(); ++s) data_.seriesNames.push_back(label(rowLabels_, s));
    for (int p = 0; p < (block.empty() ? 0 : items); ++p) data_.pointNames.push_back(label(itemNames_, p));
  } else {
    data_.values.assign(block.empty() ? 0 : static_cast<std::size_t>(items), {});
    for (std::size_t r = 0; r < block.size(); ++r) {
      for (std::size_t p = 0; p < data_.values.size(); ++p) data_.values[p].push_back(block[r][p]);
      data_.pointNames.push_back(label(rowLabels_, r));
    }
    for (std::size_t p = 0; p < data_.values.size(); ++p) data_.seriesNames.push_back(label(itemNames_, p));
  }
  bool anyValue = false;
  for (const auto& series : data_.values)
    for (double v : series) anyValue = anyValue || notZero(v);
  // The chart is redrawn before the zero check, so an all-zero range still replaces what was
  // shown. ShowFXChartForm skips exec on 0, but TurnCheckBoxClick ignores it.
  drawChart();
  if (!anyValue) {
    ui::errorBeep();
    showInfo(QStringLiteral("所有数据都为零，不能分析!"));
    return 0;
  }
  return 1;
}

void TFXChartForm::ComboBox1Change(int index) {
  // The kind changes first, so updateBox3D and drawChart both see the new one.
  chartType_ = static_cast<ChartKind>(index + 1);
  updateBox3D();
  drawChart();
}

void TFXChartForm::CheckBox2Click() {
  // The box's state is kept even while it is disabled for a pie, and shows3D decides what is
  // actually drawn.
  chart3D_ = CheckBox2->isChecked();
  drawChart();
}

// All three must hold: a 3-D view exists, the user wants 3-D, and this kind has a 3-D form.
bool TFXChartForm::shows3D() const { return Chartfx3D && chart3D_ && Chart3D::hasForm(chartType_); }

void TFXChartForm::updateBox3D() {
  if (!Chartfx3D) {
    CheckBox2->setEnabled(false);
    CheckBox2->setToolTip(QStringLiteral("没有可用的OpenGL, 不能绘制三维立体图"));
  } else if (!Chart3D::hasForm(chartType_)) {
    // The box keeps its state for the other kinds.
    CheckBox2->setEnabled(false);
    CheckBox2->setToolTip(QStringLiteral("饼图没有三维立体图, 以平面显示"));
  } else {
    CheckBox2->setEnabled(true);
    CheckBox2->setToolTip(QString());
  }
}

void TFXChartForm::drawChart() {
  // A new chart is built on every call; the one it replaces is deleted only after the view has
  // taken this one.
  auto* chart = new QChart;
  // The chart's own legend keeps to one row and cuts the names short when
  // they do not fit; the form's legend under the chart wraps instead.
  chart->legend()->setVisible(false);
  const auto seriesCount = data_.values.size();
  std::vector<ChartLegend::Entry> legend;
  if (chartType_ == Pie) {
    // One pie per series, side by side, each point in the same colour in
    // every pie, so that one legend names them all; each pie's name stands
    // under it.
    for (std::size_t p = 0; p < data_.pointNames.size(); ++p) legend.push_back({data_.pointNames[p], sliceColour(p)});
    // Each pie gets an equal share of the width. Example: 4 series give a share of 0.25, centres
    // at 0.125, 0.375, 0.625 and 0.875, and a size of min(0.8, 0.225) = 0.225. One series gives
    // 0.8.
    const double width = seriesCount ? 1.0 / static_cast<double>(seriesCount) : 1.0;
    std::vector<QPieSeries*> pies;
    for (std::size_t s = 0; s < seriesCount; ++s) {
      auto* pie = new QPieSeries;
      pie->setName(data_.seriesNames[s]);
      for (std::size_t p = 0; p < data_.values[s].size(); ++p) {
        const double v = data_.values[s][p];
        // A slice takes the value's magnitude, so −5 and 5 give slices of the same size.
        QPieSlice* slice = pie->append(p < data_.pointNames.size() ? data_.pointNames[p] : QString(), std::abs(v));
        slice->setColor(sliceColour(p));
        slice->setBorderColor(Qt::white);
      }
      pie->setHorizontalPosition(width * (static_cast<double>(s) + 0.5));
      pie->setPieSize(std::min(0.8, width * 0.9));
      chart->addSeries(pie);
      pies.push_back(pie);
    }
    std::vector<QGraphicsSimpleTextItem*> names;
    // The name items are children of the chart, so they go with it when it is deleted.
    for (QPieSeries* pie : pies) names.push_back(new QGraphicsSimpleTextItem(pie->name(), chart));
    // The names follow the pies when the plot area changes.
    const double pieSize = std::min(0.8, width * 0.9);
    // The radius is the pie's share of the plot area's shorter side. Each name is centred on its
    // pie's x and placed 6 px below the pie.
    connect(chart, &QChart::plotAreaChanged, chart, [names, width, pieSize](const QRectF& area) {
      const double radius = pieSize * std::min(area.width(), area.height()) / 2;
      for (std::size_t s = 0; s < names.size(); ++s) {
        const QRectF box = names[s]->boundingRect();
        names[s]->setPos(area.left() + area.width() * width * (static_cast<double>(s) + 0.5) - box.width() / 2,
                         area.center().y() + radius + 6);
      }
    });
  } else {
    for (std::size_t s = 0; s < seriesCount; ++s) legend.push_back({data_.seriesNames[s], seriesColour(s)});
    // One place per point, point p at p, under its own name (equal names
    // included).
    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(pointCategories(data_.pointNames));
    auto* yAxis = new QValueAxis;
    yAxis->setLabelFormat(QStringLiteral("%.1f"));  // one decimal, as the values are shown
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // lo and hi start at 0, so the value axis always includes zero. Example: values 3 to 7 give a
    // range of 0 to 7.
    double lo = 0, hi = 0;
    for (const auto& series : data_.values)
      for (double v : series) lo = std::min(lo, v), hi = std::max(hi, v);
    if (chartType_ == Bar) {
      auto* bars = new QBarSeries;
      for (std::size_t s = 0; s < seriesCount; ++s) {
        auto* set = new QBarSet(data_.seriesNames[s]);
        set->setColor(seriesColour(s));
        set->setBorderColor(seriesColour(s));
        for (double v : data_.values[s]) *set << v;
        bars->append(set);
      }
      chart->addSeries(bars);
      bars->attachAxis(xAxis);
      bars->attachAxis(yAxis);
    } else {
      for (std::size_t s = 0; s < seriesCount; ++s) {
        // Line and Curve get their own series; the remaining kind is drawn as points.
        QXYSeries* xy = chartType_ == Line    ? static_cast<QXYSeries*>(new QLineSeries)
                        : chartType_ == Curve ? static_cast<QXYSeries*>(new QSplineSeries)
                                              : static_cast<QXYSeries*>(new QScatterSeries);
        xy->setName(data_.seriesNames[s]);
        xy->setColor(seriesColour(s));
        // The x value is the point index, which places point p on the p-th category.
        for (std::size_t p = 0; p < data_.values[s].size(); ++p) xy->append(static_cast<double>(p), data_.values[s][p]);
        chart->addSeries(xy);
        xy->attachAxis(xAxis);
        xy->attachAxis(yAxis);
      }
    }
    // Because lo ≤ 0 ≤ hi, hi equals lo only when every value is 0. The range then becomes 0 to 1,
    // so the axis is never empty.
    yAxis->setRange(lo, hi > lo ? hi : lo + 1);
    yAxis->applyNiceNumbers();
  }
  // The view must hold the new chart before the old one is deleted, or it would keep a dangling
  // chart.
  QChart* old = Chartfx->chart();
  Chartfx->setChart(chart);
  delete old;
  // An empty entry list hides the legend, which the print code checks.
  Legend->setEntries(std::move(legend));
  // The flat chart is rebuilt even while 3-D is shown, so switching back to flat shows current
  // data.
  if (shows3D()) {
    Chartfx3D->draw(data_, chartType_);
    ChartArea->setCurrentWidget(Chartfx3D);
  } else {
    ChartArea->setCurrentWidget(Chartfx);
  }
}

bool TFXChartForm::PrintChart() {
  PrintTarget target(QString(), chartPdfPath());
  QPrinter& printer = target.printer();
  printer.setPageOrientation(QPageLayout::Landscape);
  // A non-empty path means the output goes to a file; the message at the end names that file.
  const QString pdf = target.pdfPath();
  bool printed = false;
  {
    QPainter painter;
    if (painter.begin(&printer)) {
      // The chart as it is on the screen with its whole legend under it (at
      // the chart's width, every row, however far it is scrolled), scaled
      // to the page keeping its shape; a 3-D chart is drawn into an image
      // at twice the size shown.
      const QRect page = painter.viewport();
      const QSize chartSize = ChartArea->size();
      // The legend is measured at the chart's width, so every wrapped row is counted whatever the
      // scroll position.
      const int legendHeight = Legend->isHidden() ? 0 : Legend->fullHeight(chartSize.width());
      const QSizeF whole(chartSize.width(), chartSize.height() + legendHeight);
      // Example: a chart of 800×500 plus a legend of 100 makes 800×600. On a 1000×700 page this
      // scales to about 933×700, centred across the page and aligned to its top.
      const QSizeF size = whole.scaled(page.size(), Qt::KeepAspectRatio);
      // The 3-D image is rendered at twice the view's size and drawn into the on-screen rectangle,
      // so the page gets twice the pixels.
      const QImage image = shows3D() ? Chartfx3D->image(Chartfx3D->size() * 2) : QImage();
      painter.translate(page.left() + (page.width() - size.width()) / 2, page.top());
      // The floor of 1 keeps a zero-width chart from dividing by zero.
      const double scale = size.width() / std::max(1.0, whole.width());
      painter.scale(scale, scale);
      const QRect chartRect(QPoint(0, 0), chartSize);
      if (!image.isNull()) {
        painter.drawImage(chartRect, image);
      } else if (!shows3D()) {
        Chartfx->render(&painter, chartRect, Chartfx->rect());
      }
      if (legendHeight > 0) Legend->paintAll(painter, QRect(0, chartSize.height(), chartSize.width(), legendHeight));
      // A 3-D chart whose image could not be made counts as not printed, even though the legend
      // was drawn.
      printed = painter.end() && (!shows3D() || !image.isNull());
    }
  }
  if (!target.finish(printed)) {
    ui::errorBeep();
    showInfo(QStringLiteral("打印失败!"));
    return false;
  }
  if (!pdf.isEmpty()) showInfo(QStringLiteral("没有可用的打印机, 打印结果已存入文件: ") + pdf);
  return true;
}

// The range dialog always returns 1, so its four values are used however it was closed.
void ShowFXChartForm(Data4* data) {
  if (!data) return;
  int firstCol = 1, lastCol = 1, firstRow = 1, lastRow = 1;
  ShowFXRangeForm(firstCol, lastCol, firstRow, lastRow);
  // The form only moves the record pointer, so the current record is restored afterwards, but only
  // when it is still within 1 to the record count.
  const long saved = d4recNo(data);
  {
    TFXChartForm form(firstCol, lastCol, firstRow, lastRow, data, QApplication::activeWindow());
    if (form.PrepareChart() == 1) form.exec();
  }
  if (saved > 0 && saved <= d4recCount(data)) d4go(data, saved);
}

}  // namespace quelvora
