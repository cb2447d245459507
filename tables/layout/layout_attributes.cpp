/*
 * Maps layout file codes to cell fields and back. The face names are encoded to GB2312 once and
 * cached, faceNameForCode and faceCodeForName turn codes into names and back, and the alignment
 * pair does the same for the three horizontal codes.
 */
#include "tables/layout/layout_attributes.h"

#include "platform/text/gb2312.h"
#include "tables/layout/layout_cell.h"

namespace {
// A name that cannot be encoded becomes an empty string.
std::string gb(const char16_t* s) { return text::encode(QString::fromUtf16(s)).value_or(std::string()); }
}  // namespace

const std::string& faceSong() {
  static const std::string s = gb(u"宋体");
  return s;
}
const std::string& faceFang() {
  static const std::string s = gb(u"仿宋");
  return s;
}
const std::string& faceHei() {
  static const std::string s = gb(u"黑体");
  return s;
}
const std::string& faceKai() {
  static const std::string s = gb(u"楷体");
  return s;
}

std::string faceNameForCode(std::int32_t faceCode, std::int32_t fontSize) {
  switch (faceCode) {
    case 1: return faceFang();
    case 2: return faceHei();
    case 3: return faceKai();
    // Face code 0 with font size 16 reads as Fixedsys, which faceCodeForName writes back as 0.
    default: return fontSize == 16 ? std::string("Fixedsys") : faceSong();
  }
}

std::int32_t faceCodeForName(std::string_view faceName) {
  if (faceName == faceFang()) return 1;
  if (faceName == faceHei()) return 2;
  if (faceName == faceKai()) return 3;
  return 0;
}

std::int32_t alignFromCode(std::int32_t code) {
  switch (code) {
    case 0: return alignLeft | alignVCentre;
    case 1: return alignCentre | alignVCentre;
    case 2: return alignRight | alignVCentre;
    default: return code;
  }
}

std::int32_t alignCodeFor(std::int32_t flags) {
  // The flags are checked in the order left, centre, right, so flags holding both left and right
  // give 0.
  if (flags & alignLeft) return 0;
  if (flags & alignCentre) return 1;
  if (flags & alignRight) return 2;
  return 1;
}
