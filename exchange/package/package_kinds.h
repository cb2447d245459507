#pragma once
// The kinds of data package: the kind text in the trailer decides which
// receive window accepts a package, which member names its data entries
// carry and where those entries start.
#include <optional>
#include <string>
#include <string_view>

namespace package {

enum class Kind {
  standard,     // "标准数据包": a unit's upward report
  baseDirect,   // "直报数据包": the base direct-report store
  compDirect,   // "综合直报数据包": the comprehensive direct-report store
  baseCollect,  // "基层采集数据包": a base unit's own data (not built here)
  compCollect,  // "综合采集数据包" (not built here)
};

struct KindInfo {
  Kind kind;
  const char* text;          // the kind text (UTF-8 here; GB2312 in the file)
  const char* dataMember;    // member name of the data file
  const char* twinMember;    // member name of its supplementary-item twin
  const char* sourceFile;    // period file packed as dataMember (built kinds)
  const char* sourceTwin;    // period file packed as twinMember
  int firstDataEntry;        // entry index of the first data member
};

const KindInfo& kindInfo(Kind kind);
// The kind text as it is stored (GB2312).
std::string kindText(Kind kind);
// The kind of a stored kind text; nullopt for any other text.
std::optional<Kind> kindOfText(std::string_view storedText);

// Member names of the table list and the sender's unit register.
inline constexpr const char* tableListMember = "TABLIST.DBF";
inline constexpr const char* unitListMember = "UNITA.DBF";

}  // namespace package
