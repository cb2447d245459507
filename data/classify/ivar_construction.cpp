/*
 * Loads the classification variables from IVAR.DBF into two parallel vectors, items and names,
 * index for index, through one Code4 owned by the instance. openFile and load clear the instance
 * first and clear it again on any failure, so it holds either a variable for every record or none.
 */
#include "data/classify/ivar_construction.h"

#include "data/system/file_names.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

namespace {

constexpr std::size_t nameLimit = 30;

std::string upperAscii(std::string s) {
  for (std::size_t k = 0; k < s.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    // The byte after a double-byte lead byte is skipped, so a trail byte is never altered even
    // when it falls in a-z.
    if (text::isDoubleByte(c)) {
      ++k;  // both bytes of the pair stay as they are
      continue;
    }
    if (c >= 'a' && c <= 'z') s[k] = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

IVARConstruction::IVARConstruction() : settings(std::make_unique<Code4>()) {
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
}

IVARConstruction::~IVARConstruction() = default;

void IVARConstruction::release() {
  items.clear();
  names.clear();
}

const ivarItem* IVARConstruction::find(char letter) const {
  for (const auto& item : items)
    if (item.letter == letter) return &item;
  return nullptr;
}

int IVARConstruction::open() { return openFile(makeYearPath(fileNameTable[fnIvar])); }

int IVARConstruction::openFile(const std::string& path) {
  release();
  if (!os::fileExists(path)) return 0;
  // The shared settings are set again before every open, so changes made to them since
  // construction do not alter how the file opens.
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
  Data4* data = d4open(*settings, path.c_str());
  // An error left on the settings is reset so the next open through them starts clean.
  if (!data || settings->errorCode < 0) {
    if (data) d4close(data);
    error4set(settings.get(), 0);
    return 0;
  }
  const int ok = load(data);
  d4close(data);
  settings->closeAll();
  if (settings->errorCode < 0) error4set(settings.get(), 0);
  if (!ok) release();
  return ok;
}

int IVARConstruction::load(Data4* data) {
  release();
  if (!data) return 0;
  const long count = d4recCount(data);
  // More than 26 records fails before any record is read.
  if (count > maxItems) return 0;
  Field4* letterField = d4field(data, "IA01");
  Field4* nameField = d4field(data, "IA02");
  Field4* lengthField = d4field(data, "IA03");
  Field4* segmentField = d4field(data, "IA04");
  if (!letterField || !nameField || !lengthField || !segmentField) {
    error4set(d4code(data), 0);
    return 0;
  }
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
    const std::string raw = letterField->str();
    const std::string upper = upperAscii(raw);
    // The upper-cased letter is written into the record only when it differs from what is stored.
    if (upper != raw) letterField->assign(upper);
    auto item = makeIvarItem(upper, lengthField->str(), segmentField->str());
    if (!item) {
      release();
      return 0;
    }
    items.push_back(*item);
    names.push_back(text::cut(text::trim(nameField->str()), nameLimit));
  }
  return 1;
}

IVARConstruction& classVariables() {
  static IVARConstruction instance;
  return instance;
}
