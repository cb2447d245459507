// ZEMB, the report-processing program.
#include "app/zemb_start.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return zemb::startProgram(argc > 1 ? argv[1] : "");
}
