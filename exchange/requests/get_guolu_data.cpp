/*
 * Builds GETGUOLUDATA in one of two field layouts and reads VTTAL and VMSELE from a successful
 * answer. The by-unit layout has ten fields; the by-period layout has seven, with the literal QI
 * as its second field.
 */
#include "exchange/requests/get_guolu_data.h"

#include "platform/os/name_checks.h"

namespace exchange::requests {

namespace {
const QString kBadYear = QStringLiteral("年份必须是四位数字!");
}

Prepared prepareGuoluByUnit(TAppSrvClient& client, const GuoluByUnit& in) {
  if (!os::isYear(in.year)) return {false, kBadYear};
  // Only the by-unit layout checks this, since the by-period request carries no page size.
  if (in.rowsPerPage < 1 || in.rowsPerPage > 40) return {false, QStringLiteral("每页行数必须在1到40之间!")};
  RequestWriter(client, kGetGuoluData)
      .text(in.user)
      .text(in.tableCode)
      .number(in.rowsPerPage)
      .number(in.rowNumber)
      .number(in.source)
      .number(in.sortMode)
      .number(in.totalsFlag)
      .number(in.period)
      .text(in.dataBox)
      .text(in.year);
  return {};
}

Prepared prepareGuoluByPeriod(TAppSrvClient& client, const GuoluByPeriod& in) {
  if (!os::isYear(in.year)) return {false, kBadYear};
  RequestWriter(client, kGetGuoluData)
      .text(in.user)
      .text("QI")
      .text(in.tableCode)
      .number(in.rowNumber)
      .number(in.totalsFlag)
      .text(in.dataBox)
      .text(in.year);
  return {};
}

Verdict judgeGetGuoluData(TMWBuffer& answer, std::string& vttal, std::string& vmsele) {
  vttal.clear();
  vmsele.clear();
  Verdict v = judgeStatus(answer, StatusRule::OneIsSuccess);
  if (!v.ok()) return v;
  try {
    // Both fields must be present before either is copied, so a one-field answer gives Malformed
    // with both outputs empty.
    if (!answer.IsValidFields(1) || !answer.IsValidFields(2)) return Verdict{};
    vttal = answer.GetFieldBytes(1);
    vmsele = answer.GetFieldBytes(2);
  } catch (const MWBufferException&) {
    // vmsele is assigned last and is still empty here, so clearing vttal keeps the pair
    // all-or-nothing.
    vttal.clear();
    return Verdict{};
  }
  return v;
}

}  // namespace exchange::requests
