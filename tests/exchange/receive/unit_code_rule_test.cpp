// The sending unit's code in the receive windows: nine counted in the GB2312
// bytes its nine-byte fields hold, each window with its own rule.
#include "exchange/receive/unit_code_rule.h"

#include "platform/text/gb2312.h"

#include <gtest/gtest.h>

namespace {

using receive::UnitCodeRule;

enum Verdict { ok, tooShort, notACode };

Verdict verdictOf(const receive::UnitCodeCheck& c) {
  if (c.accepted()) return ok;
  if (c.refusal == QStringLiteral("单位代码不足9位,请重新书写")) return tooShort;
  EXPECT_EQ(c.refusal, QStringLiteral("单位代码不合法,不能接收数据!"));
  return notACode;
}

TEST(UnitCodeRule, NineIsCountedInStoredBytesUnderEachWindowsRule) {
  const struct {
    const char* typed;  // UTF-8, as the edit holds it
    Verdict leaving, direct, standard;
  } cases[] = {
      {"123456789", ok, ok, ok},
      {" 123456789 ", ok, ok, ok},  // blanks at both ends do not count
      {"12345678", tooShort, tooShort, tooShort},
      {"1234567890", ok, notACode, notACode},
      {"", ok, tooShort, tooShort},  // leaving the edit empty is refused by the unpack only
      {"1234/6789", ok, ok, notACode},  // the standard receive takes plain codes only
      // Characters and bytes differ: 7 characters of 9 bytes fill the field,
      // 6 of 8 do not, 9 of 13 overflow it.
      {"单位12345", ok, ok, notACode},
      {"单位1234", tooShort, tooShort, tooShort},
      {"单位代码12345", ok, notACode, notACode},
      // No GB2312 form: it cannot be filed at all.
      {"1234567\xe2\x82\xac" "9", ok, notACode, notACode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString typed = QString::fromUtf8(c.typed);
    EXPECT_EQ(verdictOf(checkUnitCode(typed, UnitCodeRule::leavingField)), c.leaving);
    const auto direct = checkUnitCode(typed, UnitCodeRule::directUnpack);
    EXPECT_EQ(verdictOf(direct), c.direct);
    if (direct.accepted()) {
      EXPECT_EQ(direct.code, text::encode(typed.trimmed()).value());
      EXPECT_EQ(direct.code.size(), receive::unitCodeWidth);
    }
    EXPECT_EQ(verdictOf(checkUnitCode(typed, UnitCodeRule::standardUnpack)), c.standard);
    // The standard receive is handed the code in GB2312 and judges it alike.
    if (const auto gb = text::encode(typed)) {
      EXPECT_EQ(verdictOf(checkUnitCode(std::string_view(*gb), UnitCodeRule::standardUnpack)), c.standard);
    }
  }
}

}  // namespace
