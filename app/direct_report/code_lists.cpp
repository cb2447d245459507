/*
 * Keeps the year's ICODE table open with its own engine settings and a "DATA" index on IB01+IB02
 * for keyed look-ups: a code's text, whether a code prefix exists, and all texts of one variable.
 * selectDataTag builds the index on open and again after each pick. pick closes it before handing
 * the table to the code picker. While it is closed, dataIndex_ is null and every look-up returns
 * false or empty. Engine errors are switched off after a successful open.
 */
#include "app/direct_report/code_lists.h"

#include "app/direct_report/code_find_form.h"
#include "data/classify/code_list_key.h"
#include "data/system/file_names.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <algorithm>

CodeLists::~CodeLists() { d4close(icode_); }

bool CodeLists::open() {
  Code4& settings = settings_;
  icode_ = d4open(settings, makeYearPath(fileNameTable[fnIcode]).c_str());
  // An empty table counts as failure too; resetting the error code keeps the failure from
  // lingering in settings_.
  if (!icode_ || settings.errorCode < 0 || d4recCount(icode_) <= 0) {
    d4close(icode_);
    icode_ = nullptr;
    error4set(&settings, 0);
    return false;
  }
  // Look-ups while the picker has the tag out of the way find nothing,
  // quietly.
  settings.errOff = 1;
  selectDataTag();
  return true;
}

void CodeLists::selectDataTag() {
  if (!icode_) return;
  d4tagSelect(icode_, nullptr);
  if (dataIndex_) i4close(dataIndex_);
  // The all-null entry ends the tag list; concatenating letter and code makes one variable's codes
  // sort together, in code order.
  static const TAG4INFO tags[] = {{"DATA", "IB01+IB02", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  // If creation fails, dataIndex_ stays null and the look-ups below return nothing.
  dataIndex_ = i4create(icode_, nullptr, tags);
  if (dataIndex_) d4tagSelect(icode_, Tag4(*icode_, "DATA"));
}

std::string CodeLists::keyOf(char letter, const std::string& code) const {
  return codeListKey(icode_, letter, code);
}

bool CodeLists::hasCodeBeginning(char letter, const std::string& code) {
  if (!icode_ || !dataIndex_) return false;
  const std::string key = keyOf(letter, code);
  const int rc = d4seek(icode_, key.c_str());
  // 0 is an exact hit. r4after means the table stands on the next greater key, which still counts
  // when it starts with the searched key: searching K finds a record whose IB01+IB02 is K followed
  // by more characters.
  if (rc == 0) return true;
  if (rc != r4after) return false;
  const std::string found = d4fieldJ(icode_, 1)->str() + d4fieldJ(icode_, 2)->str();
  return found.compare(0, key.size(), key) == 0;
}

std::string CodeLists::textOf(char letter, const std::string& code) {
  if (!icode_ || !dataIndex_ || code.empty()) return {};
  const std::string key = keyOf(letter, code);
  // Only an exact hit gives text; r4after means this very code is absent.
  if (d4seek(icode_, key.c_str()) != 0) return {};
  return text::trim(d4fieldJ(icode_, 3)->str());
}

std::vector<std::string> CodeLists::textsOf(char letter) {
  std::vector<std::string> texts;
  if (!icode_ || !dataIndex_) return texts;
  const std::string key = keyOf(letter, std::string());
  // Begins at the variable's empty-code key and skips forward while the key prefix still matches.
  // It stops on any other return code, so texts come in tag order.
  for (int rc = d4seek(icode_, key.c_str()); rc == 0 || rc == r4after; rc = d4skip(icode_, 1)) {
    const std::string found = d4fieldJ(icode_, 1)->str() + d4fieldJ(icode_, 2)->str();
    if (found.compare(0, key.size(), key) != 0) break;
    texts.push_back(text::trim(d4fieldJ(icode_, 3)->str()));
  }
  return texts;
}

int CodeLists::pick(int varIndex, std::string& chosen) {
  if (!icode_) return 0;
  // The "DATA" tag is dropped because the picker's walk puts its own index on the same table. It
  // is rebuilt below whatever the picker returned.
  d4tagSelect(icode_, nullptr);
  if (dataIndex_) i4close(dataIndex_);
  dataIndex_ = nullptr;
  const int ok = runCodeFind(icode_, varIndex, chosen);
  selectDataTag();
  return ok;
}
