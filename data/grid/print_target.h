#pragma once
// Where a print goes: the default printer, or, when there is none (or a PDF
// file is asked for), a PDF file. The PDF is written to a temporary file
// beside its place and renamed over it only when the printing succeeded, so
// a failed print never leaves a broken file over an earlier one.
#include <QPrinter>
#include <QString>
#include <memory>

namespace os {
class AtomicFile;
}

class PrintTarget {
 public:
  // pdfPath: the PDF file to write even when a printer is there; empty for
  // the default printer, falling back to fallbackPdf when there is none.
  PrintTarget(const QString& pdfPath, const QString& fallbackPdf);
  ~PrintTarget();
  PrintTarget(const PrintTarget&) = delete;
  PrintTarget& operator=(const PrintTarget&) = delete;

  QPrinter& printer() { return printer_; }
  // After the printing: puts a PDF in its place when printed is true;
  // false when the printing or that failed (an earlier PDF then stays).
  bool finish(bool printed);
  // The PDF file written (empty when printed on a printer).
  const QString& pdfPath() const { return pdf_; }

 private:
  QPrinter printer_{QPrinter::HighResolution};
  QString pdf_;
  std::unique_ptr<os::AtomicFile> file_;
  bool ready_ = true;
};
