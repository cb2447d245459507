#pragma once
// Receiving a standard package (a lower unit's upward report) and the two
// collection kinds: the sending unit joins the year's unit register and the
// period's unit list, and its rows replace its earlier rows in the period's
// data files (appended when it has none). Receiving is all or nothing: every
// chosen member is extracted and checked (entry, member name, structure,
// fields) before any question is asked, so a member that does not fit its
// period file is refused (naming the table and period) with nothing asked,
// and every question is answered before any file changes; the new
// contents are written beside their places and swapped in together. The
// same package received twice leaves the files as received once.
#include "exchange/package/pack_entry.h"
#include "exchange/package/package_kinds.h"

#include <functional>
#include <optional>
#include <string>

namespace receive {

// The kinds the standard receive window takes; nullopt for any other.
std::optional<package::Kind> standardKindOf(const packTrailer& trailer);

struct StandardReceive {
  std::string imagePath;   // the expanded package image
  std::string installDir;  // receiving installation
  std::string workDir;     // where members are extracted (the year's TEMP)
  std::string unitCode;    // the sending unit's code as edited
  std::string unitName;    // and its name
  // Whether a data entry is to be received (all of them when empty).
  std::function<bool(const packEntry&)> chosen;
};

enum class ReceiveResult {
  received,    // written (or nothing was left to write after the questions)
  badCode,     // the unit code is refused (checkUnitCode, UnitCodeRule::standardUnpack)
  notPackage,  // the image is missing, damaged, or of another kind
  badMember,   // a member cannot be read or does not fit its target
  failed,      // a file could not be read or written; nothing changed
};

struct ReceiveOutcome {
  ReceiveResult result = ReceiveResult::failed;
  int membersMerged = 0;
  std::string why;  // for the log and the tests
};

// Runs the checks, the questions (adding the unit to MLIST/SLIST and to the
// period's list) and the merge. Shows every message itself; "解包成功!" is
// left to the caller.
ReceiveOutcome receiveStandard(const StandardReceive& job);

// Sets the year (newYear) or the period (newPeriod, with its name for the
// content list) of every entry whose table code, year and period match
// (letter case ignored) and rewrites the image's directory. Every matching
// entry must find its member file in the new period directory (for a year
// change the direct-report twins SDC1.DBF and MDC1.DBF are exempt); else
// nothing is written. False after the refusal ("修改年度无效!" /
// "修改期别无效!") or when the image cannot be rewritten.
bool changeEntries(const std::string& imagePath, const std::string& installDir, const std::string& code,
                   const std::string& year, const std::string& period, const std::string& newYear,
                   const std::string& newPeriod);

}  // namespace receive
