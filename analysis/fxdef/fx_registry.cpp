/*
 * Keeps the box's registry of analysis tables in step with one directory per table number.
 * Renumbering and deleting first move the old directory to an aside name, then write or delete the
 * registry record, and remove the aside tree only after that succeeds. When the write fails, the
 * record bytes, the aside directory and any directory this call created are put back.
 * openOrCreateTable is the shared opener, also used for COL.DBF.
 */
#include "analysis/fxdef/fx_registry.h"

#include "analysis/environment/del_tree.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quelvora {

namespace fs = std::filesystem;

const std::array<DataSource, 4> kDataSources = {{
    {"基层表", '1', "JC"},
    {"综合表", '2', "ZH"},
    {"基层直报表", '3', "ZB"},
    {"综合直报表", '4', "CZ"},
}};

std::string makeTabNo(int sourceIndex, long serial) {
  // An index outside 0 to 3 falls back to 1, the "ZH" prefix.
  if (sourceIndex < 0 || sourceIndex > 3) sourceIndex = 1;
  char digits[32];
  // %4ld right-aligns the serial in four places, and the blanks become zeros: 7 with index 1 gives
  // "ZH0007". Only the first four characters are kept, so 12345 keeps "1234".
  std::snprintf(digits, sizeof digits, "%4ld", serial);
  std::string four(digits, 4);
  for (char& c : four)
    if (c == ' ') c = '0';
  return kDataSources[static_cast<std::size_t>(sourceIndex)].prefix + four;
}

bool isTabNoName(std::string_view tabNo) { return os::isTableCode(tabNo); }

std::string fieldTrim(Data4* data, const char* name) {
  Field4* f = d4field(data, name);
  return f ? text::trim(f->str()) : std::string();
}

Data4* openOrCreateTable(Code4& settings, const std::string& path, const FIELD4INFO* fields, const char* keyField) {
  settings.autoOpen = 0;
  settings.errOpen = 0;
  const std::string found = os::resolveCase(path);
  Data4* data = os::fileExists(found) ? d4open(settings, found.c_str()) : d4create(settings, found.c_str(), fields);
  // A missing key field or a negative error code closes whatever was opened, clears the error and
  // returns null.
  if (!data || settings.errorCode < 0 || d4fieldNumber(data, keyField) <= 0) {
    d4close(data);
    error4set(&settings, 0);
    return nullptr;
  }
  return data;
}

Data4* openFxRegistry(Code4& settings, const std::string& boxPath) {
  const FIELD4INFO fields[] = {{"TABNO", 'C', 6, 0},    {"TABNAME", 'C', 40, 0}, {"DSOURCE", 'C', 1, 0},
                               {"BL", 'C', 1, 0},       {"JL", 'C', 1, 0},       {"GETDATA", 'C', 1, 0},
                               {"GETDATE", 'C', 20, 0}, {"BLNUM", 'N', 5, 0},    {"JLNUM", 'N', 5, 0},
                               {"PAGEROW", 'N', 5, 0},  {"SORTMODE", 'C', 1, 0}, {"HAVETOTAL", 'C', 1, 0},
                               {nullptr, 0, 0, 0}};
  Data4* reg = openOrCreateTable(settings, boxPath + kFxRegName, fields, "TABNO");
  if (!reg) return nullptr;
  bool blank = false;
  // Every record is first recalled (undeleted), then those with a blank TABNO are deleted. The
  // file is packed only when at least one was deleted.
  for (int rc = d4top(reg); rc == 0; rc = d4skip(reg, 1)) {
    d4recall(reg);
    if (fieldTrim(reg, "TABNO").empty()) {
      d4delete(reg);
      blank = true;
    }
  }
  if (blank) d4pack(reg);
  d4top(reg);
  return reg;
}

namespace {

void refuse(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// Where a directory waits while the registry change is written: a name in
// the box that no table number can have.
std::string asideName(const std::string& boxPath, const std::string& tabNo) { return boxPath + "~" + tabNo + ".del"; }

bool moveAside(const std::string& dir, const std::string& aside) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;  // nothing to move
  // Any leftover aside tree is removed so the rename has a free target. Only the rename's error
  // decides the result.
  fs::remove_all(aside, ec);
  fs::rename(dir, aside, ec);
  if (ec) refuse(QStringLiteral("不能删除目录:%1").arg(QString::fromStdString(dir)));
  return !ec;
}

void moveBack(const std::string& aside, const std::string& dir) {
  std::error_code ec;
  if (fs::is_directory(aside, ec)) fs::rename(aside, dir, ec);
}

// The current record as it was, to put back when the write fails.
struct RecordImage {
  // Copies the whole current record buffer, d4recWidth bytes, when the object is built; restore
  // clears the changed flag so the old bytes are not written back.
  explicit RecordImage(Data4* d) : data(d), bytes(d4record(d), d4record(d) + d4recWidth(d)) {}
  void restore() {
    std::memcpy(d4record(data), bytes.data(), bytes.size());
    d4changed(data, 0);
  }
  Data4* data;
  std::vector<char> bytes;
};

}  // namespace

int writeRegistration(Data4* reg, const std::string& boxPath, const std::string& oldTabNo, bool isNew,
                      const std::string& newTabNo, const std::string& name, char sourceDigit,
                      const std::function<bool()>& confirmRenumber) {
  // A renumber is an existing entry given a different number. The confirmation comes before any
  // check, and declining returns 1 with nothing changed.
  const bool renumber = !oldTabNo.empty() && oldTabNo != newTabNo;
  if (renumber && !confirmRenumber()) return 1;
  if (!isTabNoName(newTabNo)) {
    refuse(QStringLiteral("表号不合法:%1").arg(text::decode(newTabNo)));
    return 0;
  }
  const std::string newDir = boxPath + newTabNo;
  std::error_code ec;
  bool created = false;
  if (isNew || renumber) {
    if (!fs::is_directory(newDir, ec)) {
      // created is true only when this call made the directory, so only such a directory is
      // removed on a later failure.
      created = fs::create_directory(newDir, ec);
      if (!created) {
        refuse(QStringLiteral("不能建立目录:%1").arg(QString::fromStdString(newDir)));
        return 0;
      }
    }
  }
  // The old number names a directory only when it is a table number.
  const bool oldHasDir = renumber && isTabNoName(oldTabNo);
  const std::string oldDir = boxPath + oldTabNo;
  const std::string aside = asideName(boxPath, oldTabNo);
  if (oldHasDir && !moveAside(oldDir, aside)) {
    if (created) fs::remove(newDir, ec);
    return 0;
  }
  RecordImage before(reg);
  if (renumber) {
    // A renumbered record has every field blanked first, so only TABNO, TABNAME and DSOURCE carry
    // values afterwards.
    for (int j = 1; j <= d4numFields(reg); ++j) d4fieldJ(reg, j)->assign("");
  }
  d4field(reg, "TABNO")->assign(newTabNo);
  d4field(reg, "TABNAME")->assign(text::cut(name, 40));
  d4field(reg, "DSOURCE")->assign(std::string(1, sourceDigit));
  // A failed flush undoes the steps in reverse order: the record bytes, then the old directory,
  // then the new one.
  if (d4flush(reg) < 0) {
    error4set(d4code(reg), 0);
    before.restore();
    if (oldHasDir) moveBack(aside, oldDir);
    if (created) fs::remove_all(newDir, ec);
    refuse(QStringLiteral("不能写入分析表注册文件!"));
    return 0;
  }
  // The old tree goes only after a successful write, and failures to delete it are not reported.
  if (oldHasDir) DelTree(aside);
  return 1;
}

int deleteRegisteredTable(Data4* reg, const std::string& boxPath) {
  const std::string tabNo = fieldTrim(reg, "TABNO");
  const bool hasDir = isTabNoName(tabNo);
  const std::string dir = boxPath + tabNo;
  const std::string aside = asideName(boxPath, tabNo);
  // The directory moves aside before the record is deleted, so a failed delete or pack can restore
  // both.
  if (hasDir && !moveAside(dir, aside)) return 0;
  const long rec = d4recNo(reg);
  if (d4delete(reg) < 0 || d4pack(reg) < 0) {
    error4set(d4code(reg), 0);
    // Going back to the saved record number and recalling it undoes the delete mark.
    if (d4go(reg, rec) == 0) d4recall(reg);
    if (hasDir) moveBack(aside, dir);
    refuse(QStringLiteral("不能写入分析表注册文件!"));
    return 0;
  }
  if (hasDir) DelTree(aside);
  return 1;
}

}  // namespace quelvora
