#pragma once
// Papers a printer offers, described as the page set-up form lists them:
// the Windows paper code (as stored in layout files), the name shown, and the
// size in tenths of a millimetre in portrait. Codes map onto Qt page sizes
// through QPageSize::windowsId; code 256 is the custom size of pageSetup.
#include <QList>
#include <QPageSize>
#include <QString>

#include <cstdint>
#include <vector>

class QPrinter;

struct PaperInfo {
  std::int32_t code = 0;
  QString name;
  std::int32_t widthTenths = 0;   // portrait width, tenths of a millimetre
  std::int32_t heightTenths = 0;  // portrait height
};

// What the page set-up form knows of the current printer.
struct PrinterPapers {
  bool available = false;  // false: no printer (the list stays empty)
  QString deviceName;
  std::vector<PaperInfo> papers;
  std::int32_t currentCode = 0;  // the printer's paper now
};

// Name the system gives the wide fanfold (paper code 39).
QString wideFanfoldName();

// The Qt page size of a Windows paper code; for the custom code, a size of
// the given centimetres. An invalid QPageSize for a code Qt does not know.
QPageSize pageSizeForPaperCode(std::int32_t code, double customWidthCm, double customHeightCm);
// The Windows paper code of a page size; 256 for a size without one.
std::int32_t paperCodeOf(const QPageSize& size);

// The list entries of the given page sizes (sizes without a Windows code are
// left out), followed by the custom size when the printer takes one.
std::vector<PaperInfo> paperList(const QList<QPageSize>& offered, bool customSupported);

// The papers listed with `code` the current one: a printer that does not
// offer it gets it added to its list (the page set-up's paper is what the
// preview lays out and prints on, whatever the printer lists).
void startOnPaper(PrinterPapers& papers, std::int32_t code, double customWidthCm, double customHeightCm);

// The papers of the printer: its own list when it is a real printer; for a
// printer writing PDF files (no printer installed) the usual sizes and the
// custom size.
PrinterPapers printerPapers(const QPrinter& printer);
