/*
 * Holds one KindInfo per Kind, indexed by the enum value, so the table must stay in enum order.
 * kindText encodes the UTF-8 name to GB2312, and kindOfText compares a stored text against each
 * encoded name in turn.
 */
#include "exchange/package/package_kinds.h"

#include "platform/text/gb2312.h"

#include <array>

namespace package {

namespace {
const std::array<KindInfo, 5> kinds = {{
    {Kind::standard, "标准数据包", "MDATA.DBF", "MDATA1.DBF", "REPORT.DBF", "REPORT1.DBF", 1},
    {Kind::baseDirect, "直报数据包", "SDC.DBF", "SDC1.DBF", "SDC.DBF", "SDC1.DBF", 1},
    {Kind::compDirect, "综合直报数据包", "MDC.DBF", "MDC1.DBF", "MDC.DBF", "MDC1.DBF", 1},
    {Kind::baseCollect, "基层采集数据包", "SDATA.DBF", "SDATA1.DBF", "SDATA.DBF", "SDATA1.DBF", 2},
    {Kind::compCollect, "综合采集数据包", "MDATA.DBF", "MDATA1.DBF", "MDATA.DBF", "MDATA1.DBF", 1},
}};
}  // namespace

const KindInfo& kindInfo(Kind kind) { return kinds[static_cast<std::size_t>(kind)]; }

std::string kindText(Kind kind) {
  // A text that cannot be encoded gives an empty string.
  return text::encode(QString::fromUtf8(kindInfo(kind).text)).value_or(std::string());
}

std::optional<Kind> kindOfText(std::string_view storedText) {
  for (const auto& k : kinds)
    if (kindText(k.kind) == storedText) return k.kind;
  return std::nullopt;
}

}  // namespace package
