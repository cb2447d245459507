#pragma once
// Building the image of a data package from a unit's period files: the table
// list as entry 0, then for every table and period its data file and the
// supplementary-item twin (each only when it exists), the directory, and the
// trailer with the kind text and the sender's registration record.
#include "exchange/package/package_kinds.h"

#include <string>
#include <vector>

namespace package {

// One row of the table list (all texts GB2312): 表号, 表名, 期别, 年份, 期.
struct TableListRow {
  std::string code;
  std::string name;
  std::string periodName;
  std::string year;
  std::string period;
};

// Creates (replacing) the table list DBF with the fields 表号 C6, 表名 C34,
// 期别 C4, 年份 C4, 期 C2 and one record per row; false when it cannot be
// written.
bool writeTableList(const std::string& path, const std::vector<TableListRow>& rows);

enum class BuildResult {
  built,
  noRegistration,  // BIN/REG.DBF cannot be opened: "单位注册信息还没有填好,不能打包!"
  limit,           // more than 1022 data members: "不能超过512个报表,打包失败!"
  badRow,          // a row's code, year or period cannot name a directory
  failed,          // a file could not be read or written: "数据包写入失败!"
};

// Builds the image of a package of the kind (one of the kinds this system
// builds: standard, baseDirect, compDirect) at imagePath from the rows, with
// the table list written to tableListPath and the period files found under
// installDir/<年份>/<表号>/<期>/. Shows the message of every failure (with
// the beep); on any result but built no image is left at imagePath.
BuildResult buildPackageImage(Kind kind, const std::vector<TableListRow>& rows,
                              const std::string& installDir, const std::string& tableListPath,
                              const std::string& imagePath);

}  // namespace package
