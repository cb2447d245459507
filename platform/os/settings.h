#pragma once
// The program's settings. Every location is worked out from the environment
// at the time of the call, so a changed XDG_CONFIG_HOME takes effect at once.
//  - the install directory: $XDG_CONFIG_HOME/VireloSoft/TuvoStand.ini, key "InstPath";
//  - the drive-letter map: the same file, group "Drives", key = the letter;
//  - the network settings: $XDG_CONFIG_HOME/TUVO5.ini, sections "DATAREPORT"
//    (the uploading side) and "DATARECEIVE" (the receiving side), keys
//    "ServerIP" and "DataMailBox".
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string configDir();
// The two settings files.
std::string tuvoStandIniPath();
std::string tuvo5IniPath();

// The install directory ("InstPath"); empty when it was never set.
std::string instPath();
bool setInstPath(const std::string& path);

enum class NetSection { DataReport, DataReceive };
struct NetSettings {
  QString serverIP;
  QString dataMailBox;
};
// Missing keys read as empty texts.
NetSettings loadNetSettings(NetSection section);
// Writes both keys and flushes the file; false when it could not be written.
bool saveNetSettings(NetSection section, const NetSettings& settings);

// The directory a drive letter (A-Z, either case) stands for; nullopt when
// the letter is not mapped.
std::optional<std::string> driveDirectory(char letter);
// Maps a letter to a directory; an empty directory removes the mapping.
bool setDriveDirectory(char letter, const std::string& directory);
// Free bytes for an unprivileged user on the letter's directory; -1 when the
// letter is not mapped or its directory does not exist.
std::int64_t driveFree(char letter);
// Free bytes on the file system holding path; -1 when it does not exist.
std::int64_t freeSpace(const std::string& path);

// A path as the program spells it, made usable here: "\" becomes "/"; a
// leading drive letter is replaced by the directory the drive map gives it,
// except that C:\QZStat is the fixed base directory. nullopt for a drive
// letter that is not mapped.
std::optional<std::string> nativePath(std::string_view path);

}  // namespace os
