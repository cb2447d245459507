// The record grid's record operations, search and indexes.
#include "data/grid/cb_grid_core.h"

#include "data/kernel/input_knl.h"
#include "data/system/messages.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/file_io.h"
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <unistd.h>

namespace {

// A settings object for a short-lived file: no automatic indexes, an
// existing file may be replaced.
void quietSettings(Code4& c) {
  c.autoOpen = 0;
  c.safety = 0;
}

// Appends a blank record to target and copies fields 1..count of source's
// current record into it, field by field.
void appendCopy(Data4* source, Data4* target, int count) {
  d4appendStart(target, 0);
  d4blank(target);
  count = std::min(count, d4numFields(target));
  for (int j = 1; j <= count; ++j) {
    Field4* to = d4fieldJ(target, j);
    Field4* from = d4fieldJ(source, j);
    if (to && from) to->assignField(*from);
  }
  d4append(target);
}

// Every record (onlyMarked: every marked record) of source appended to target.
void copyRecords(Data4* source, Data4* target, bool onlyMarked) {
  const long saved = d4recNo(source);
  for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) {
    if (onlyMarked && !d4deleted(source)) continue;
    appendCopy(source, target, d4numFields(source));
  }
  if (saved >= 1 && saved <= d4recCount(source)) d4go(source, saved);
}

// The path as an absolute, normalised name with the existing spelling of an
// existing file (names are found without regard to case).
std::string canonicalName(const std::string& path) {
  std::string p = os::resolveCase(path);
  QFileInfo info(QString::fromStdString(p));
  QString canonical = info.canonicalFilePath();
  return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toStdString();
}

std::string withDbfExtension(const std::string& path) {
  std::filesystem::path p(path);
  if (!p.has_extension()) p += ".dbf";
  return p.string();
}

bool hasMemo(Data4* data) {
  for (int j = 1; j <= d4numFields(data); ++j)
    if (Field4* f = d4fieldJ(data, j); f && f->type() == 'M') return true;
  return false;
}

std::string memoPathOf(const std::string& dbfPath, bool upper) {
  std::filesystem::path p(dbfPath);
  p.replace_extension(upper ? ".FPT" : ".fpt");
  return p.string();
}

void refuseOwnFile() {
  ui::errorBeep();
  showInfo(QString::fromUtf8("不能对正在使用的文件本身进行此操作!"));
}

}  // namespace

bool CBGridCore::sameFileAsMain(const std::string& path) const {
  if (!mainFile) return false;
  return canonicalName(withDbfExtension(path)) == canonicalName(d4fileName(mainFile));
}

// --- Single records. -------------------------------------------------------------------

void CBGridCore::Append() {
  if (!dataFile) return;
  d4appendStart(dataFile, 0);
  d4blank(dataFile);
  d4append(dataFile);
  if (cdxIndex) {
    recCount();
  } else {
    ++recordCount;
  }
  recordPos = std::max<int32_t>(1, recordCount);
  windowRow = std::max(0, std::min(recordCount, std::max<int32_t>(1, visibleRows)) - 1);
  forgetRows();
  UpdateRowCount();
  UpdateScrollBar();
  repaintAll();
}

void CBGridCore::Delete() {
  if (!dataFile || recordCount <= 0 || d4recNo(dataFile) < 1 || d4eof(dataFile)) return;
  d4delete(dataFile);
  d4pack(dataFile);
  recCount();
  setRecNo();
  UpdateRowCount();
  UpdateScrollBar();
  RowWindow w = rowWindow();
  adjustWindow(w);  // valid positions also when the file became empty
  setWindow(w);
  repaintAll();
}

void CBGridCore::zap() {
  if (!dataFile || recordCount <= 0) return;
  d4zap(dataFile, 1, 2000000000);
  recordCount = 0;
  setRecNo();
  UpdateRowCount();
  UpdateScrollBar();
  windowRow = 0;
  recordPos = 1;
  repaintAll();
}

int CBGridCore::appendBlank() { return mainFile ? d4appendBlank(mainFile) : -1; }

int CBGridCore::insertRec() {
  if (!mainFile) return 0;
  const long r = d4recNo(mainFile);
  const long count = d4recCount(mainFile);
  if (r < 1 || r > count || d4eof(mainFile)) return 0;
  // One blank record at the end, then every record from the last down to r
  // moves one place towards the end (record i - 1 is copied onto record i),
  // and record r becomes blank. At every step each record exists at least
  // once in the file, so a failure half-way loses nothing; no scratch file
  // is needed.
  int rc = d4appendBlank(mainFile);
  if (rc < 0) return rc;
  const int width = d4recWidth(mainFile);
  std::vector<char> bytes(static_cast<std::size_t>(width));
  for (long i = count + 1; i > r; --i) {
    if ((rc = d4go(mainFile, i - 1)) < 0) return rc;
    std::memcpy(bytes.data(), d4record(static_cast<const Data4*>(mainFile)), bytes.size());
    if ((rc = d4go(mainFile, i)) < 0) return rc;
    std::memcpy(d4record(mainFile), bytes.data(), bytes.size());
    d4changed(mainFile, 1);
  }
  if ((rc = d4go(mainFile, r)) < 0) return rc;
  d4blank(mainFile);
  d4recall(mainFile);
  d4changed(mainFile, 1);
  rc = d4flush(mainFile);
  d4go(mainFile, r);
  recCount();
  forgetRows();
  if (!kernelMode() && !cdxIndex) {
    // The blank record is the current one, at its own position.
    recordPos = static_cast<int32_t>(r);
  }
  setRecNo();
  return rc < 0 ? rc : 1;
}

// --- Copies between files. -------------------------------------------------------------

int CBGridCore::appendFrom(const std::string& path) {
  if (!mainFile) return 0;
  if (sameFileAsMain(path)) {
    refuseOwnFile();
    return 0;
  }
  Code4 local;
  quietSettings(local);
  Data4* source = d4open(local, path.c_str());
  int result = 0;
  if (source && local.errorCode >= 0) {
    for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) appendCopy(source, mainFile, d4numFields(source));
    d4flush(mainFile);
    recCount();
    result = 1;
  }
  code4close(&local);
  recordPos = 1;
  windowRow = 0;
  d4top(mainFile);
  forgetRows();
  return result;
}

int CBGridCore::appendFrom(Data4* source, Data4* target, long start, long end, int) {
  int rc = d4top(source);
  long pos = 1;
  if (start > 0 && rc == 0) {
    rc = d4skip(source, start);
    pos += start;
  }
  for (;;) {
    if (rc != 0 || d4eof(source)) return 3;
    if (pos >= end) return static_cast<int>(std::min<long>(pos, 2000000000));
    if (!d4deleted(source)) appendCopy(source, target, d4numFields(source));
    rc = d4skip(source, 1);
    ++pos;
  }
}

int CBGridCore::appendDeleted(Data4* source, Data4* target) {
  for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) {
    if (!d4deleted(source)) continue;
    Field4* key = d4fieldJ(source, 1);
    if (key && find(target, 1, key->str())) continue;
    appendCopy(source, target, d4numFields(source));
  }
  return 3;
}

int CBGridCore::appendAll(Data4* source, Data4* target) {
  for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) {
    Field4* key = d4fieldJ(source, 1);
    if (key && find(target, 1, key->str())) continue;
    appendCopy(source, target, d4numFields(target));
  }
  return 3;
}

int CBGridCore::appendNow(Data4* source, Data4* target, int fieldNo) {
  Field4* key = d4fieldJ(source, fieldNo);
  if (!key) return 0;
  const std::string raw = key->str();
  bool found = false;
  for (int rc = d4top(target); rc == 0; rc = d4skip(target, 1)) {
    Field4* f = d4fieldJ(target, fieldNo);
    if (f && f->str() == raw) {
      found = true;
      break;
    }
  }
  if (!found) {
    d4appendStart(target, 0);
    d4blank(target);
    d4append(target);
  }
  const int count = std::min(d4numFields(source), d4numFields(target));
  for (int j = 1; j <= count; ++j) {
    Field4* to = d4fieldJ(target, j);
    Field4* from = d4fieldJ(source, j);
    if (to && from) to->assignField(*from);
  }
  return 1;
}

int CBGridCore::copyFile(const std::string& path, int all) {
  if (!mainFile || d4recCount(mainFile) == 0) return 0;
  if (sameFileAsMain(path)) {
    refuseOwnFile();
    return 0;
  }
  // The copy is made under a scratch name beside the target and renamed
  // into place only when complete, so a failure never leaves half a file
  // and an existing file is replaced only by a whole copy.
  const std::string target = os::resolveCase(withDbfExtension(path));
  std::filesystem::path dir = std::filesystem::path(target).parent_path();
  if (dir.empty()) dir = ".";
  std::mt19937 rng(std::random_device{}());
  // A hidden name that start-up sweeps away when a crash leaves it (with
  // its memo file beside it).
  const std::string scratch = (dir / (".~cp" + std::to_string(rng() % 1000000) + ".tmp.dbf")).string();

  Code4 local;
  quietSettings(local);
  Field4info fields(*mainFile);
  Data4* copy = d4create(local, scratch.c_str(), fields);
  bool ok = copy && local.errorCode >= 0;
  if (ok) {
    const long saved = d4recNo(mainFile);
    copyRecords(mainFile, copy, all == 0);
    if (saved >= 1 && saved <= d4recCount(mainFile)) d4go(mainFile, saved);
    ok = d4close(copy) >= 0 && local.errorCode >= 0;
    copy = nullptr;
  }
  code4close(&local);
  const bool memo = hasMemo(mainFile);
  if (ok && memo) {
    // A table and its memo file go in together.
    std::string scratchMemo = memoPathOf(scratch, false);
    if (!os::fileExists(scratchMemo)) scratchMemo = memoPathOf(scratch, true);
    os::FileCommit commit(os::directoryOf(target));
    commit.replace(scratchMemo, memoPathOf(target, false));
    commit.replace(scratch, target);
    ok = commit.commit();
  } else if (ok) {
    ok = dbf::commitTempFile(scratch, target);
  }
  ::unlink(scratch.c_str());
  if (memo) {
    ::unlink(memoPathOf(scratch, false).c_str());
    ::unlink(memoPathOf(scratch, true).c_str());
  }
  if (!ok) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("文件复制失败: ") + QString::fromStdString(target));
    return 0;
  }
  return 1;
}

int CBGridCore::find(Data4* file, int fieldNo, const std::string& text) {
  if (!file || d4recCount(file) == 0) return 0;
  const long saved = d4recNo(file);
  int found = 0;
  for (int rc = d4top(file); rc == 0; rc = d4skip(file, 1)) {
    Field4* f = d4fieldJ(file, fieldNo);
    if (f && f->str() == text) {
      found = 1;
      break;
    }
  }
  if (saved >= 1 && saved <= d4recCount(file)) {
    d4go(file, saved);
  } else {
    d4top(file);
  }
  return found;
}

int CBGridCore::find(int fieldNo, const std::string& text) { return find(mainFile, fieldNo, text); }

// --- Search. -------------------------------------------------------------------------

namespace {

// True when needle occurs in hay starting on a character boundary of hay.
bool containsAtBoundary(std::string_view hay, std::string_view needle) {
  for (std::size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1))
    if (text::isBoundary(hay, at)) return true;
  return false;
}

}  // namespace

void CBGridCore::placeAfterSearch(long found) {
  // The position of the found record in the shown order.
  if (!cdxIndex) {
    recordPos = static_cast<int32_t>(found);
  } else {
    int32_t pos = 1;
    for (int rc = d4top(mainFile); rc == 0 && d4recNo(mainFile) != found; rc = d4skip(mainFile, 1)) ++pos;
    recordPos = pos;
  }
  windowRow = 0;
  Adjust();
}

bool CBGridCore::search(bool includeCurrent) {
  if (!mainFile || recordCount <= 0 || d4recCount(mainFile) == 0) return false;
  searchText = text::trim(searchText);
  if (searchText.empty()) return false;
  const long saved = d4recNo(mainFile);
  long found = -1;
  if (searchMode == 1 || searchMode == 2) {
    Field4* f = d4fieldJ(mainFile, searchMode);
    int rc = d4eof(mainFile) || saved < 1 ? d4top(mainFile) : (includeCurrent ? 0 : d4skip(mainFile, 1));
    for (; f && rc == 0; rc = d4skip(mainFile, 1)) {
      if (containsAtBoundary(f->str(), searchText)) {
        found = d4recNo(mainFile);
        break;
      }
    }
  } else if (searchMode == 3) {
    const long n = textToLong(searchText);
    if (n >= 1 && n <= recordCount && d4top(mainFile) == 0 && (n == 1 || d4skip(mainFile, n - 1) == 0)) {
      found = d4recNo(mainFile);
      recordPos = static_cast<int32_t>(n);
      windowRow = 0;
      Adjust();
      return true;
    }
  }
  if (found < 1) {
    if (saved >= 1 && saved <= d4recCount(mainFile)) d4go(mainFile, saved);
    ui::errorBeep();
    showInfo(QString::fromUtf8("未找到满足条件的记录!"));
    return false;
  }
  placeAfterSearch(found);
  return true;
}

// --- Indexes. ----------------------------------------------------------------------------

void CBGridCore::makeCDX(const std::vector<TagSpec>& tags) {
  if (!mainFile) return;
  tagList = tags;
  if (cdxIndex) {
    d4tagSelect(mainFile, nullptr);
    i4close(cdxIndex);
    cdxIndex = nullptr;
  }
  std::vector<TAG4INFO> info;
  for (const TagSpec& t : tagList)
    info.push_back({t.name.c_str(), t.expression.c_str(), t.filter.empty() ? nullptr : t.filter.c_str(), t.unique,
                    t.descending});
  info.push_back({nullptr, nullptr, nullptr, 0, 0});
  cdxIndex = i4create(mainFile, nullptr, info.data());
  forgetRows();
  recCount();
  UpdateRowCount();
  UpdateScrollBar();
}

void CBGridCore::selectTag(int n) {
  if (!mainFile || n < 0 || static_cast<std::size_t>(n) >= tagList.size() || !cdxIndex) return;
  Tag4 tag;
  if (tag.init(*mainFile, tagList[static_cast<std::size_t>(n)].name.c_str()) != 0) return;
  d4tagSelect(mainFile, tag);
  recCount();
  windowRow = 0;
  recordPos = 1;
  top();
}

void CBGridCore::indexClose() {
  if (!mainFile || !cdxIndex) return;
  d4tagSelect(mainFile, nullptr);
  i4close(cdxIndex);
  cdxIndex = nullptr;
  recordCount = static_cast<int32_t>(d4recCount(mainFile));
  windowRow = 0;
  recordPos = 1;
  top();
}

void CBGridCore::indexOpen() {
  if (!mainFile || tagList.empty()) return;
  if (!cdxIndex) cdxIndex = i4open(mainFile, nullptr);
  if (cdxIndex) selectTag(0);
}
