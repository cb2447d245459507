/*
 * Sends a print to the default printer, or, when a PDF path is given or no printer exists, to a
 * PDF written through an os::AtomicFile that finish commits after a successful print and discards
 * otherwise.
 */
#include "data/grid/print_target.h"

#include "platform/os/atomic_file.h"

#include <QPrinterInfo>

PrintTarget::PrintTarget(const QString& pdfPath, const QString& fallbackPdf) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (pdfPath.isEmpty() && !info.isNull()) {
    printer_.setPrinterName(info.printerName());
    return;
  }
  pdf_ = pdfPath.isEmpty() ? fallbackPdf : pdfPath;
  file_ = std::make_unique<os::AtomicFile>(pdf_.toStdString());
  ready_ = file_->open();
  printer_.setOutputFormat(QPrinter::PdfFormat);
  // When the temporary file did not open, the printer writes to the path itself, but finish still
  // reports failure.
  printer_.setOutputFileName(ready_ ? QString::fromStdString(file_->tempPath()) : pdf_);
}

PrintTarget::~PrintTarget() = default;

bool PrintTarget::finish(bool printed) {
  if (!file_) return printed;
  if (!printed || !ready_) {
    file_->discard();
    return false;
  }
  return file_->commit();
}
