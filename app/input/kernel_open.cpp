#include "app/input/kernel_open.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"

namespace zemb {

namespace {

void say(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

enum class Probe { Usable, Empty, Missing, Unreadable };

// What the kernel found at path: a readable file with the key field (empty
// or not), or none it could use.
Probe probe(const std::string& path, const std::string& key) {
  if (!os::fileExists(path)) return os::dirExists(path) ? Probe::Unreadable : Probe::Missing;
  Code4 settings;
  Data4* d = openQuietly(settings, path);
  if (!d) return Probe::Unreadable;
  const bool keyed = d4fieldNumber(d, key.c_str()) >= 1;
  const long records = d4recCount(d);
  d4close(d);
  if (!keyed) return Probe::Unreadable;
  return records > 0 ? Probe::Usable : Probe::Empty;
}

}  // namespace

bool openKernel(INPUTKnl& knl, const KernelFiles& files, const std::string& key, int rows,
                const QString& missingData) {
  if (probe(files.data, key) == Probe::Missing) {
    say(missingData);
    return false;
  }
  // Each file is tried first without the engine's own reports, so that one
  // message names the file (a missing supplementary file is no fault).
  bool empty = false;
  for (const std::string* path : {&files.other, &files.data, &files.list}) {
    if (path->empty() || (path == &files.other && !os::fileExists(*path))) continue;
    const Probe p = probe(*path, key);
    if (p == Probe::Missing) {
      say(QStringLiteral("文件不存在:\r\n%1").arg(QString::fromStdString(*path)));
      return false;
    }
    if (p == Probe::Unreadable) {
      say(QStringLiteral("文件不能打开或已损坏:\r\n%1").arg(QString::fromStdString(*path)));
      return false;
    }
    if (p == Probe::Empty && path != &files.other) empty = true;
  }
  if (knl.open(files.other, files.data, files.list, key, rows) == 1) return true;
  // An empty data file or unit list the kernel has refused with its own
  // message; anything else kept it from indexing the files.
  if (!empty) say(QStringLiteral("文件不能打开或已损坏:\r\n%1").arg(QString::fromStdString(files.data)));
  return false;
}

}  // namespace zemb
