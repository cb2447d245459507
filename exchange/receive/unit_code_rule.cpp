/*
 * Checks a unit code's byte length after trimming, and for the standard unpack its characters too.
 * The QString form first encodes the code to GB2312 and then passes the bytes on.
 */
#include "exchange/receive/unit_code_rule.h"

#include "platform/os/name_checks.h"
#include "platform/text/gb2312.h"

namespace receive {

namespace {

QString shortText() { return QStringLiteral("单位代码不足9位,请重新书写"); }
QString badText() { return QStringLiteral("单位代码不合法,不能接收数据!"); }

}  // namespace

UnitCodeCheck checkUnitCode(std::string_view gb, UnitCodeRule rule) {
  UnitCodeCheck out;
  out.code = text::trim(gb);
  const std::size_t n = out.code.size();
  if (rule == UnitCodeRule::leavingField) {
    // Leaving the field flags only codes of 1 to 8 bytes; empty and overlong codes pass here.
    if (n > 0 && n < unitCodeWidth) out.refusal = shortText();
    return out;
  }
  if (n < unitCodeWidth) out.refusal = shortText();
  else if (n > unitCodeWidth) out.refusal = badText();
  else if (rule == UnitCodeRule::standardUnpack && !os::isUnitCode(out.code)) out.refusal = badText();
  return out;
}

UnitCodeCheck checkUnitCode(const QString& typed, UnitCodeRule rule) {
  const QString trimmed = typed.trimmed();
  const std::optional<std::string> gb = text::encode(trimmed);
  if (gb) return checkUnitCode(*gb, rule);
  // A character GB2312 cannot hold: the code cannot be filed as typed.
  UnitCodeCheck out;
  // The code stays empty; only leavingField lets an unencodable code through.
  if (rule != UnitCodeRule::leavingField) out.refusal = badText();
  return out;
}

}  // namespace receive
