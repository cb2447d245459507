/*
 * Implements the settings object. init resets the switches. closeAll closes every attached file
 * through d4close, whose close detaches it from the list. data finds an open file by alias. error
 * and openError record a code and pass it to the one process-wide reporter that setErrorReporter
 * installs. The C-style wrappers at the end answer a null settings pointer with kErrParameter or
 * null.
 */
#include "platform/dbf/code4.h"

#include <algorithm>
#include <cstring>

#include "platform/dbf/codes.h"
#include "platform/dbf/data_impl.h"
#include "platform/text/gb2312.h"

namespace dbf {

namespace {
ErrorReporter& reporter() {
  static ErrorReporter r;
  return r;
}

}  // namespace

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

}  // namespace dbf

Code4::Code4() = default;

Code4::~Code4() { closeAll(); }

int Code4::init() {
  errorCode = 0;
  errOff = 0;
  errOpen = 1;
  errExpr = 1;
  errFieldName = 1;
  errTagName = 1;
  autoOpen = 0;
  safety = 1;
  readOnly = 0;
  dateFormat = "MM/DD/YY";
  memSizeMemoExpr = 1024;
  return 0;
}

int Code4::closeAll() {
  int rc = 0;
  // DataImpl::close always detaches the file from files_, so the list shrinks on every pass and
  // files close newest first.
  while (!files_.empty()) {
    int r = d4close(files_.back());
    if (r < 0 && rc == 0) rc = r;
  }
  return rc;
}

int Code4::initUndo() {
  int rc = closeAll();
  // Swapping with an empty vector frees the buffers' memory, not just their contents.
  std::vector<char>().swap(workBuffer);
  std::vector<char>().swap(keyBuffer);
  errorCode = 0;
  return rc;
}

Data4* Code4::data(std::string_view alias) const {
  // The alias is cut to 10 characters, uppercased and stripped of trailing blanks, the same form
  // DataImpl::open gives each file's alias.
  std::string want = dbf::upperAscii(text::cut(alias, 10));
  while (!want.empty() && want.back() == ' ') want.pop_back();
  for (Data4* d : files_) {
    if (want == d4alias(d)) return d;
  }
  return nullptr;
}

int Code4::error(int code, const char* d1, const char* d2, const char* d3) {
  if (code < 0) errorCode = code;
  if (code == dbf::kErrWrite || code == dbf::kErrRead || code == dbf::kErrCreate || code == dbf::kErrRename) ++ioFailures;
  // The third detail is passed only when the second is present, keeping the rule that the first
  // null detail ends the list.
  if (!errOff && dbf::reporter()) dbf::reporter()(*this, code, d1, d2, d2 ? d3 : nullptr);
  return code;
}

int Code4::openError(int code, const char* d1, const char* d2) {
  if (code < 0) errorCode = code;
  if (errOpen && !errOff && dbf::reporter()) dbf::reporter()(*this, code, d1, d2, nullptr);
  return code;
}

void Code4::attach(Data4* data) { files_.push_back(data); }

void Code4::detach(Data4* data) {
  files_.erase(std::remove(files_.begin(), files_.end(), data), files_.end());
}

int code4init(Code4* c) { return c ? c->init() : dbf::kErrParameter; }
int code4close(Code4* c) { return c ? c->closeAll() : dbf::kErrParameter; }
int code4initUndo(Code4* c) { return c ? c->initUndo() : dbf::kErrParameter; }
Data4* code4data(Code4* c, const char* alias) { return c && alias ? c->data(alias) : nullptr; }
int error4code(const Code4* c) { return c ? c->errorCode : dbf::kErrParameter; }
int error4set(Code4* c, int code) {
  if (!c) return dbf::kErrParameter;
  int old = c->errorCode;
  c->errorCode = code;
  return old;
}
