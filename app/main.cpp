// ZEMB, the report-processing program.
#include "app/zemb_start.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* first = argc > 1 ? argv[1] : "";
  return zemb::runStartMode(zemb::startModeOf(first), zemb::programRunners());
}
