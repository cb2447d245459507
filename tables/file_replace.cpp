/*
 * Writes the bytes through QSaveFile, which fills a temporary file and puts it in place only on
 * commit; a failed step cancels the write and reports errorString.
 */
#include "tables/file_replace.h"

#include <QSaveFile>

bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  QSaveFile f(QString::fromStdString(path));
  bool ok = f.open(QIODevice::WriteOnly);
  if (ok) {
    const auto n = static_cast<qint64>(bytes.size());
    ok = f.write(reinterpret_cast<const char*>(bytes.data()), n) == n;
  }
  if (ok) ok = f.commit();
  else f.cancelWriting();
  if (!ok && error) *error = f.errorString().toStdString();
  return ok;
}
