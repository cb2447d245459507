// The libFuzzer program of one harness: ZEMB_FUZZ_ENTRY names its entry
// point (see fuzz/targets.h).
#include "fuzz/targets.h"

#include <QApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Some parsers use Qt's file and text classes, and the receive harness
  // drives the receive windows: they want an application object with
  // widgets. Nothing is ever shown (the offscreen platform).
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ZEMB_FUZZ_ENTRY(data, size);
}
