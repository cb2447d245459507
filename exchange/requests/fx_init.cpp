/*
 * Builds the two FXINIT requests and reads their answers. Each judge first clears its outputs and
 * lets judgeStatus decide on refusal, then checks the fields it needs, so every output stays empty
 * unless the verdict is a success.
 */
#include "exchange/requests/fx_init.h"

#include "platform/os/name_checks.h"

namespace exchange::requests {

void prepareFxInitAnalysis(TAppSrvClient& client, std::string_view user, std::string_view dataBox) {
  RequestWriter(client, kFxInit).text(user).text("FXREP").text(dataBox);
}

Prepared prepareFxInitTranscription(TAppSrvClient& client, std::string_view user, std::string_view dataBox,
                                    std::string_view year) {
  // The year is checked before RequestWriter runs, so a bad year leaves the client's request
  // untouched.
  if (!os::isYear(year)) return {false, QStringLiteral("年份必须是四位数字!")};
  RequestWriter(client, kFxInit).text(user).text("GUOLUREP").text(dataBox).text(year);
  return {};
}

Verdict judgeFxInitAnalysis(TMWBuffer& answer, std::string& year, std::string& archive) {
  year.clear();
  archive.clear();
  Verdict v = judgeStatus(answer, StatusRule::ZeroIsRefusal);
  if (!v.ok()) return v;
  try {
    std::string y = answer.GetFields(1);
    // The year names directories of the work tree: it must be one.
    if (!os::isYear(y) || !answer.IsValidFields(2)) return Verdict{};
    archive = answer.GetFieldBytes(2);
    // Set only after the archive has been read, so any failure leaves year empty as well.
    year = std::move(y);
  } catch (const MWBufferException&) {
    // A damaged field gives Malformed with both outputs empty, never the server's refusal text.
    archive.clear();
    return Verdict{};
  }
  return v;
}

Verdict judgeFxInitTranscription(TMWBuffer& answer, std::string& archive) {
  archive.clear();
  Verdict v = judgeStatus(answer, StatusRule::ZeroIsRefusal);
  if (!v.ok()) return v;
  try {
    if (!answer.IsValidFields(2)) return Verdict{};
    archive = answer.GetFieldBytes(2);
  } catch (const MWBufferException&) {
    return Verdict{};
  }
  return v;
}

}  // namespace exchange::requests
