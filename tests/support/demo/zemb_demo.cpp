// Writes the demo installation to a directory and, with --configure, makes it
// the install directory when none is set yet.
//
//   zemb_demo DIR [--configure]
//
// An installation already in DIR is left as it is, so data entered into the
// demo survives the next start.
#include "platform/os/paths.h"
#include "platform/os/settings.h"
#include "support/demo/demo_installation.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string dir;
  bool configure = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--configure") == 0)
      configure = true;
    else if (dir.empty())
      dir = argv[i];
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: zemb_demo DIR [--configure]\n");
    return 2;
  }
  dir = QDir(QString::fromLocal8Bit(dir.c_str())).absolutePath().toLocal8Bit().toStdString();

  if (os::fileExists(os::joinPath(dir, "BIN/SYSINI.DBF"))) {
    std::printf("Demo installation kept: %s\n", dir.c_str());
  } else if (testsupport::writeDemoInstallation(dir)) {
    std::printf("Demo installation written: %s\n", dir.c_str());
  } else {
    std::fprintf(stderr, "The demo installation could not be written to %s\n", dir.c_str());
    return 1;
  }

  if (configure) {
    const std::string current = os::instPath();
    if (!current.empty()) {
      std::printf("Install directory already set (%s): %s\n", os::tuvoStandIniPath().c_str(),
                  current.c_str());
    } else if (os::setInstPath(dir)) {
      std::printf("Install directory set to the demo (%s)\n", os::tuvoStandIniPath().c_str());
    } else {
      std::fprintf(stderr, "The settings file %s could not be written\n",
                   os::tuvoStandIniPath().c_str());
      return 1;
    }
  }
  return 0;
}
