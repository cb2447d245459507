/*
 * Builds a formula-language filter text that selects the codes of one hierarchy level of a
 * classification variable: a letter test on varField joined with SUBSTR tests on codeField, whose
 * 1-based positions come from the item's 0-based segStart.
 */
#include "data/classify/code_level_filter.h"

#include <algorithm>

namespace {

std::string str(std::string_view s) { return std::string(s); }

}  // namespace

std::string codeLevelFilter(const ivarItem& item, int level, std::string_view code, std::string_view varField,
                            std::string_view codeField) {
  if (level < 0 || level >= item.segCount) return {};
  const std::string letterTest = str(varField) + "=='" + item.letter + "'";
  const std::string field(codeField);
  auto substr = [&](int pos, int len) {
    return "SUBSTR(" + field + "," + std::to_string(pos) + "," + std::to_string(len) + ")";
  };
  // A code shorter than the parent prefix contributes all of itself; with segments 2,2,2 and code
  // "110000", level 1 takes prefix "11" and zeros "00".
  const auto prefixLen = static_cast<std::size_t>(item.segStart[level]);
  const std::string prefix(code.substr(0, std::min(prefixLen, code.size())));
  const std::string zeros(static_cast<std::size_t>(item.segLen[level]), '0');

  if (level == 0) {
    // One segment: nothing follows it, so every code of the variable is on level 0.
    if (item.segCount == 1) return letterTest;
    return letterTest + " .AND. " + substr(item.segStart[1] + 1, item.codeLength - item.segLen[0]) + "=='" +
           item.zeroText[0] + "'";
  }
  const std::string underPrefix = letterTest + " .AND. " + substr(1, item.segStart[level]) + "=='" + prefix + "'";
  // A middle level also requires the next segment to equal zeroText[level]; the '>' test compares
  // text, so '01' passes against '00' and the all-zero code does not.
  if (level < item.segCount - 1) {
    return underPrefix + ".AND. " + substr(item.segStart[level] + 1, item.segLen[level]) + ">'" + zeros +
           "' .AND. " + substr(item.segStart[level + 1] + 1, item.segLen[level + 1]) + "=='" +
           item.zeroText[level] + "'";
  }
  return underPrefix + " .AND. " + substr(item.segStart[level] + 1, item.segLen[level]) + ">'" + zeros + "'";
}
