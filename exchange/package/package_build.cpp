/*
 * Builds a package image in a fixed order. It reads the registration to start the trailer,
 * validates every row, writes the table list DBF and adds it as the first member. It then adds
 * each row's data file and twin, and ends with PackageWriter::finish writing the trailer. Each
 * failure shows its message and returns its own BuildResult; a limit or write failure while adding
 * data members also calls writer.discard.
 */
#include "exchange/package/package_build.h"

#include "data/system/messages.h"
#include "exchange/package/package_writer.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <optional>

namespace package {

namespace {

void refuse(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

// Fields 1 to 9 of the first record of BIN/REG.DBF as trailer texts: full
// width with trailing blanks, the unit name trimmed; fields the file lacks
// stay empty, fields beyond the ninth are not carried.
std::optional<packTrailer> registration(const std::string& installDir) {
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  // A null from d4open becomes nullopt, which buildPackageImage reports as a missing registration.
  Data4* reg = d4open(settings, os::joinPath(installDir, "BIN/REG.DBF").c_str());
  if (!reg) return std::nullopt;
  packTrailer t;
  // A file with no top record still yields a trailer, with all unit fields empty.
  if (d4top(reg) == 0) {
    const int fields = std::min(d4numFields(reg), 9);
    for (int f = 1; f <= fields; ++f) {
      std::string value = d4fieldJ(reg, f)->str();
      *unitSlot(t, f) = f == 2 ? text::trim(value) : value;
    }
  }
  d4close(reg);
  return t;
}

}  // namespace

bool writeTableList(const std::string& path, const std::vector<TableListRow>& rows) {
  Code4 settings;
  settings.safety = 0;
  settings.errOpen = 0;
  settings.errOff = 1;
  Field4info info;
  const std::string names[5] = {text::gbLiteral("表号"), text::gbLiteral("表名"), text::gbLiteral("期别"), text::gbLiteral("年份"), text::gbLiteral("期")};
  // The same widths size the fields and cut each row value in the append loop, so no value exceeds
  // its field.
  const int widths[5] = {6, 34, 4, 4, 2};
  for (int j = 0; j < 5; ++j) info.add(names[j].c_str(), 'C', widths[j]);
  Data4* list = d4create(settings, path.c_str(), info);
  if (!list) return false;
  bool ok = true;
  for (const auto& row : rows) {
    const std::string* values[5] = {&row.code, &row.name, &row.periodName, &row.year, &row.period};
    // ok is chained, so after the first failed step no further record is started or assigned; the
    // loop still runs to its end and the file is still closed.
    ok = ok && d4appendStart(list, 0) == 0 && d4blank(list) == 0;
    for (int j = 0; ok && j < 5; ++j) d4fieldJ(list, j + 1)->assign(text::cut(*values[j], widths[j]));
    ok = ok && d4append(list) == 0;
  }
  // The file is closed even after a failed append, and a failed close also counts as failure.
  return d4close(list) == 0 && ok;
}

BuildResult buildPackageImage(Kind kind, const std::vector<TableListRow>& rows,
                              const std::string& installDir, const std::string& tableListPath,
                              const std::string& imagePath) {
  auto trailer = registration(installDir);
  if (!trailer) {
    refuse("单位注册信息还没有填好,不能打包!");
    return BuildResult::noRegistration;
  }
  for (const auto& row : rows) {
    // All rows are checked before the table list or the image is written, so a bad row stops the
    // build before any file is written.
    if (!os::isTableCode(row.code) || !os::isYear(row.year) || !os::isPeriod(row.period)) {
      refuse("报表的表号、年份或期别不合法,打包失败!");
      return BuildResult::badRow;
    }
  }
  const KindInfo& info = kindInfo(kind);
  PackageWriter writer(imagePath);
  if (!writeTableList(tableListPath, rows) || !writer.create()) {
    refuse("数据包写入失败!");
    return BuildResult::failed;
  }
  packEntry list;
  list.memberName = tableListMember;
  if (writer.addMember(list, tableListPath, false) != PackageWriter::Added::added) {
    refuse("数据包写入失败!");
    return BuildResult::failed;
  }
  for (const auto& row : rows) {
    // For year 2002, code 101 and period 01, the files are looked for in installDir/2002/101/01/.
    const std::string dir = os::joinPath(installDir, row.year + "/" + row.code + "/" + row.period);
    const std::pair<const char*, const char*> files[2] = {{info.sourceFile, info.dataMember},
                                                          {info.sourceTwin, info.twinMember}};
    for (const auto& [source, member] : files) {
      const auto path = os::findExisting(os::joinPath(dir, source));
      // A missing data file or twin is skipped without a message, so a row adds zero, one or two
      // members.
      if (!path || !os::fileExists(*path)) continue;
      packEntry e;
      e.tableCode = row.code;
      e.year = row.year;
      e.period = row.period;
      e.memberName = member;
      e.tableName = text::trim(row.name);
      switch (writer.addMember(e, *path)) {
        case PackageWriter::Added::added:
          break;
        case PackageWriter::Added::limit:
          writer.discard();
          refuse("不能超过512个报表,打包失败!");
          return BuildResult::limit;
        case PackageWriter::Added::failed:
          writer.discard();
          refuse("数据包写入失败!");
          return BuildResult::failed;
      }
    }
  }
  // The kind text is set only now, after all members; version is set to 1 explicitly.
  trailer->kind = kindText(kind);
  trailer->version = 1;
  if (!writer.finish(*trailer)) {
    refuse("数据包写入失败!");
    return BuildResult::failed;
  }
  return BuildResult::built;
}

}  // namespace package
