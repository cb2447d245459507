/*
 * Translates between the Windows paper codes stored in layouts and Qt page sizes, and builds the
 * paper lists the page set-up form shows. printerPapers asks a native printer for its supported
 * sizes or, for PDF output, takes a fixed set of common sizes. paperList turns either set into
 * PaperInfo entries through infoOf. startOnPaper then makes the page set-up's paper current and
 * adds it to the list when it is missing.
 */
#include "tables/print/paper_list.h"

#include "tables/print/page_setup.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

QString wideFanfoldName() { return QStringLiteral("宽行打印纸(宽37.78厘米 x 高27.94厘米)"); }

QPageSize pageSizeForPaperCode(std::int32_t code, double customWidthCm, double customHeightCm) {
  // The custom code has no Qt id, so its size is built from the centimetres given, times ten in
  // millimetres. ExactMatch keeps Qt from replacing a size that is only close to a standard one.
  if (code == paperCustom)
    return QPageSize(QSizeF(customWidthCm * 10.0, customHeightCm * 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
  const QPageSize::PageSizeId id = QPageSize::id(code);
  // Qt has no size for this code; callers test isValid on the returned default size and skip it.
  if (id == QPageSize::Custom) return QPageSize();
  return QPageSize(id);
}

std::int32_t paperCodeOf(const QPageSize& size) {
  if (!size.isValid()) return 0;
  // An invalid size maps to code 0, and a Qt size without a Windows code maps to 256.
  if (size.id() == QPageSize::Custom) return paperCustom;
  const int code = size.windowsId();
  return code > 0 ? code : paperCustom;
}

namespace {
PaperInfo infoOf(const QPageSize& size) {
  PaperInfo p;
  p.code = paperCodeOf(size);
  p.name = p.code == paperWideFanfold ? wideFanfoldName() : size.name();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // Rounded tenths of a millimetre: an A4 width of 210 mm gives 2100.
  p.widthTenths = static_cast<std::int32_t>(std::lround(mm.width() * 10.0));
  p.heightTenths = static_cast<std::int32_t>(std::lround(mm.height() * 10.0));
  return p;
}
}  // namespace

std::vector<PaperInfo> paperList(const QList<QPageSize>& offered, bool customSupported) {
  std::vector<PaperInfo> out;
  for (const QPageSize& s : offered) {
    // Skips sizes a layout file could not store: invalid ones, custom ones and ones without a
    // Windows code.
    if (!s.isValid() || s.id() == QPageSize::Custom || s.windowsId() <= 0) continue;
    out.push_back(infoOf(s));
  }
  if (customSupported) {
    PaperInfo custom;
    custom.code = paperCustom;
    custom.name = QStringLiteral("自定义纸张");
    out.push_back(custom);  // its size comes from the page set-up when shown
  }
  return out;
}

void startOnPaper(PrinterPapers& papers, std::int32_t code, double customWidthCm, double customHeightCm) {
  if (!papers.available) return;
  papers.currentCode = code;
  // A paper that is already listed only becomes current. Otherwise one is built from the code and
  // appended; a code Qt does not know is still named by currentCode but matches no entry.
  for (const PaperInfo& p : papers.papers)
    if (p.code == code) return;
  const QPageSize size = pageSizeForPaperCode(code, customWidthCm, customHeightCm);
  if (!size.isValid()) return;
  PaperInfo p = infoOf(size);
  p.code = code;
  if (code == paperCustom) p.name = QStringLiteral("自定义纸张");
  papers.papers.push_back(p);
}

PrinterPapers printerPapers(const QPrinter& printer) {
  PrinterPapers pp;
  pp.currentCode = paperCodeOf(printer.pageLayout().pageSize());
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    const QPrinterInfo info(printer);
    // The printer was not found: the result has available false and no papers, with only
    // currentCode set.
    if (info.isNull()) return pp;
    pp.available = true;
    pp.deviceName = info.printerName();
    pp.papers = paperList(info.supportedPageSizes(), info.supportsCustomPageSizes());
    return pp;
  }
  // PDF output takes any size.
  pp.available = true;
  pp.deviceName = QStringLiteral("PDF");
  QList<QPageSize> usual;
  for (auto id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5,
                  QPageSize::Letter, QPageSize::Legal, QPageSize::FanFoldUS})
    usual.append(QPageSize(id));
  pp.papers = paperList(usual, true);
  return pp;
}
