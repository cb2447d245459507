/*
 * Asks in a modal dialog how many rows go on a page, then prints the main file's records as pages
 * laid out from the grid's column widths and captions. PrintGrid runs the dialog, picks a printer
 * or PDF target, calls printGridTo and reports a failure or the PDF's path. printGridTo walks the
 * file from its first record, handing each record's column texts to layoutGridPages, and puts the
 * record pointer back afterwards.
 */
#include "data/grid/print_grid_form.h"

#include "data/grid/cb_grid_core.h"
#include "data/grid/grid_print.h"
#include "data/grid/print_target.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"

#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QFont printFont() {
  ui::FontSpec plan;
  plan.face = "Fixedsys";
  plan.pixelHeight = 16;
  return ui::makeFont(plan);
}

}  // namespace

TPrintGridForm::TPrintGridForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("数据打印"));
  // A single border and no border icons; it stays on top.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  setFixedSize(281, 220);
  setFont(printFont());
  Label = new QLabel(QString::fromUtf8("每页打印行数:"), this);
  SpinEdit = new QSpinBox(this);
  SpinEdit->setMinimum(1);
  SpinEdit->setMaximum(100000);
  SpinEdit->setValue(30);
  OKButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  LMDButton1 = new QPushButton(QString::fromUtf8("&C.取消"), this);
  OKButton->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(Label);
  row->addWidget(SpinEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKButton);
  buttons->addWidget(LMDButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addStretch();
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(LMDButton1, &QPushButton::clicked, this, [this] { LMDButton1Click(); });
}

// printOk is set before the dialog closes; closing it any other way leaves 0, and PrintGrid then
// prints nothing.
void TPrintGridForm::OKButtonClick() {
  printOk = 1;
  accept();
}

void TPrintGridForm::LMDButton1Click() {
  printOk = 0;
  reject();
}

bool printGridTo(CBGridCore& grid, int rowsPerPage, QPagedPaintDevice& device, double deviceDpi, double screenDpi) {
  Data4* file = grid.mainFile;
  if (!file) return false;
  const QFont font = printFont();
  GridPrintLayout layout;
  // Device pixels per screen pixel, for example 600 over 96 gives 6.25; a screen DPI of zero or
  // less counts as 1.
  layout.scale = screenDpi > 0 ? deviceDpi / screenDpi : 1.0;
  // Measured on the device itself; "Wg" reaches above and below the baseline, so the height covers
  // both.
  layout.textHeight = QFontMetrics(font, &device).boundingRect(QStringLiteral("Wg")).height();
  for (int c = 1; c <= grid.columnCount(); ++c) {
    layout.columnWidths.push_back(grid.columnWidth(c));
    layout.captions.push_back(grid.column(c)->caption);
  }

  // The record pointer walks the file: paint messages meanwhile draw nothing.
  ++grid.paintLock;
  const long saved = d4recNo(file);
  // A nonzero result from d4top counts as no record: rowTexts then gives an empty text per column
  // and next gives false.
  bool atEnd = d4top(file) != 0;
  GridPrintRows rows;
  // Columns are numbered from 1; a lookup column shows its looked-up text, and an empty field
  // stays empty rather than being looked up.
  rows.rowTexts = [&] {
    std::vector<std::string> texts;
    for (int c = 1; c <= grid.columnCount(); ++c) {
      const colInfo* col = grid.column(c);
      Field4* f = atEnd ? nullptr : d4fieldJ(file, col->fieldNo);
      std::string t = f ? text::trim(f->str()) : std::string();
      if (col->lookup) t = t.empty() ? std::string() : grid.lookupTextOf(*col, t);
      texts.push_back(std::move(t));
    }
    return texts;
  };
  // Once d4skip reports the end, atEnd stays set and every later call gives false.
  rows.next = [&] {
    if (atEnd) return false;
    atEnd = d4skip(file, 1) != 0;
    return !atEnd;
  };
  const std::vector<PrintPage> pages = layoutGridPages(layout, rows, rowsPerPage);
  // The record pointer goes back only when the saved number lies within 1 to the record count;
  // otherwise it stays where the walk ended.
  if (saved >= 1 && saved <= d4recCount(file)) d4go(file, saved);
  --grid.paintLock;
  grid.forgetRows();
  return printPages(device, pages, font);
}

QString gridPrintFallbackPath() { return QDir::home().filePath(QString::fromUtf8("数据打印.pdf")); }

void PrintGrid(CBGridCore& grid, QWidget* parent) {
  int rowsPerPage = 0;
  {
    TPrintGridForm form(parent);
    form.exec();
    if (!form.printOk) return;
    rowsPerPage = form.SpinEdit->value();
  }
  // Without a parent, a 96-DPI screen is assumed.
  const double screenDpi = parent ? parent->logicalDpiX() : 96.0;
  // No PDF path is asked for, so the default printer is used when there is one, and the fallback
  // PDF otherwise.
  PrintTarget target(QString(), gridPrintFallbackPath());
  QPrinter& printer = target.printer();
  const QString pdf = target.pdfPath();
  // finish gives false when the grid has no file, the device could not be painted on, or the PDF
  // could not be stored.
  if (!target.finish(printGridTo(grid, rowsPerPage, printer, printer.logicalDpiX(), screenDpi))) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("打印失败!"));
    return;
  }
  if (!pdf.isEmpty()) showInfo(QString::fromUtf8("没有可用的打印机, 打印结果已存入文件: ") + pdf);
}
