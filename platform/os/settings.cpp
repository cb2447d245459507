/*
 * Reads and writes the program's INI settings through QSettings. Each call opens a fresh QSettings
 * on the file named from configDir, so nothing is cached between calls. Paths cross between
 * std::string and QString through Qt's file-name encoding. Writes are synced, and a failure is
 * reported through QSettings::status. The drive-letter map feeds nativePath, which rewrites
 * Windows-style paths, and driveFree, which measures space.
 */
#include "platform/os/settings.h"

#include "platform/os/base_dir.h"
#include "platform/os/paths.h"

#include <QFile>
#include <QSettings>
#include <sys/statvfs.h>

#include <cstdlib>
#include <limits>

namespace os {

namespace {

// Convert between raw path bytes and QString with the local file-name encoding that Qt file
// functions use.
QString qPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

const char* sectionName(NetSection s) {
  return s == NetSection::DataReport ? "DATAREPORT" : "DATARECEIVE";
}

// A lower-case letter is folded to upper case, so 'c' and 'C' share the key "Drives/C"; anything
// outside A-Z gives nullopt.
std::optional<char> driveKey(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

// sync writes pending changes; status then shows an access or format error from that write or an
// earlier read.
bool flushed(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

std::string configDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  // With HOME unset, this gives ".config", a path relative to the current directory.
  return joinPath(home ? home : "", ".config");
}

std::string tuvoStandIniPath() { return joinPath(configDir(), "VireloSoft/TuvoStand.ini"); }
std::string tuvo5IniPath() { return joinPath(configDir(), "TUVO5.ini"); }

std::string instPath() {
  QSettings s(qPath(tuvoStandIniPath()), QSettings::IniFormat);
  return localPath(s.value("InstPath").toString());
}

bool setInstPath(const std::string& path) {
  QSettings s(qPath(tuvoStandIniPath()), QSettings::IniFormat);
  s.setValue("InstPath", qPath(path));
  return flushed(s);
}

NetSettings loadNetSettings(NetSection section) {
  QSettings s(qPath(tuvo5IniPath()), QSettings::IniFormat);
  s.beginGroup(sectionName(section));
  return {s.value("ServerIP").toString(), s.value("DataMailBox").toString()};
}

bool saveNetSettings(NetSection section, const NetSettings& settings) {
  QSettings s(qPath(tuvo5IniPath()), QSettings::IniFormat);
  s.beginGroup(sectionName(section));
  s.setValue("ServerIP", settings.serverIP);
  s.setValue("DataMailBox", settings.dataMailBox);
  s.endGroup();
  return flushed(s);
}

std::optional<std::string> driveDirectory(char letter) {
  auto key = driveKey(letter);
  if (!key) return std::nullopt;
  QSettings s(qPath(tuvoStandIniPath()), QSettings::IniFormat);
  QString dir = s.value(QStringLiteral("Drives/") + QChar(*key)).toString();
  if (dir.isEmpty()) return std::nullopt;
  return localPath(dir);
}

bool setDriveDirectory(char letter, const std::string& directory) {
  auto key = driveKey(letter);
  if (!key) return false;
  QSettings s(qPath(tuvoStandIniPath()), QSettings::IniFormat);
  QString name = QStringLiteral("Drives/") + QChar(*key);
  // An empty directory removes the key instead of storing an empty value.
  if (directory.empty())
    s.remove(name);
  else
    s.setValue(name, qPath(directory));
  return flushed(s);
}

std::int64_t freeSpace(const std::string& path) {
  struct statvfs st;
  if (path.empty() || ::statvfs(path.c_str(), &st) != 0) return -1;
  // f_bavail counts the blocks free to unprivileged users, in units of f_frsize. The product is
  // clamped so the signed result cannot overflow.
  unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
}

std::int64_t driveFree(char letter) {
  auto dir = driveDirectory(letter);
  if (!dir) return -1;
  // The mapped directory is looked up without regard to case; when it does not exist the result is
  // -1, not the free space of a parent.
  auto existing = findExisting(*dir);
  return existing ? freeSpace(*existing) : -1;
}

std::optional<std::string> nativePath(std::string_view path) {
  std::string p = slashPath(path);
  // Without a letter and ':' only the slashes change, e.g. "data\a.txt" becomes "data/a.txt".
  if (p.size() < 2 || p[1] != ':' || !driveKey(p[0])) return p;
  std::string rest = p.substr(2);
  // C:\QZStat (any case), alone or followed by a separator.
  static constexpr std::string_view kBase = "/qzstat";
  // Matches "C:\QZStat" and "c:/qzstat/x" but not "C:\QZStat2", because the character after the
  // base must be '/' or nothing.
  if (driveKey(p[0]) == 'C' && rest.size() >= kBase.size() &&
      (rest.size() == kBase.size() || rest[kBase.size()] == '/')) {
    bool same = true;
    for (std::size_t i = 0; i < kBase.size(); ++i) {
      char c = rest[i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      same = same && c == kBase[i];
    }
    // Example: "C:\QZStat\data\a" becomes qzstatBaseDir() + "/data/a".
    if (same) return qzstatBaseDir() + rest.substr(kBase.size());
  }
  auto dir = driveDirectory(p[0]);
  if (!dir) return std::nullopt;
  // With D mapped to /mnt/d, "D:\x\y" gives "/mnt/d/x/y"; joinPath merges the leading "/" of the
  // rest with the directory.
  return joinPath(*dir, rest);
}

}  // namespace os
