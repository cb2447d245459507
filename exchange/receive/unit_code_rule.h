#pragma once
// The sending unit's code as the receive windows take it. A code is filed
// in the registers, the unit lists, the data files and the direct-report
// stores in a field nine bytes wide (MA01, SA01, PARENT), as GB2312 bytes;
// the nine of "单位代码不足9位" is counted there, in bytes, not in the
// characters typed. A shorter code would be padded and a longer one cut, and
// either would no longer find its own rows on the next receive.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace receive {

inline constexpr std::size_t unitCodeWidth = 9;

// What a window asks of the code.
enum class UnitCodeRule {
  // Leaving the code edit of any receive window: a code of 1 to 8 bytes is
  // short; an empty one passes here (the unpack refuses it), and so does one
  // GB2312 cannot hold (the unpack refuses that too).
  leavingField,
  // The direct-report unpack: exactly nine bytes of GB2312.
  directUnpack,
  // The standard unpack, stricter: nine bytes that are a plain code
  // (os::isUnitCode: printable ASCII, no blank, no path character).
  standardUnpack,
};

struct UnitCodeCheck {
  std::string code;  // the code as filed: GB2312, blanks at both ends removed
  QString refusal;   // the message, empty when the rule takes the code
  bool accepted() const { return refusal.isEmpty(); }
};

// The code typed into a window, under the window's rule.
UnitCodeCheck checkUnitCode(const QString& typed, UnitCodeRule rule);
// The same for a code already in GB2312.
UnitCodeCheck checkUnitCode(std::string_view gb, UnitCodeRule rule);

}  // namespace receive
