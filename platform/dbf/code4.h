#pragma once
// The settings object of the table engine: switches, the current error code,
// the date picture and memo size used by expressions, and the list of data
// files opened through it (each with its alias, so that an expression can
// name another open file).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Data4;
class Code4;

namespace dbf {
class ExpressionEngine;
struct DataImpl;

// Receives every error the engine raises on a settings object whose errors-off
// switch is clear (open errors only while errOpen is set). The data layer
// installs its message box here; by default nothing is shown. The error code
// is recorded in the settings object before the reporter is called. Details
// may be null; the first null one ends the list.
using ErrorReporter =
    std::function<void(Code4& settings, int code, const char* detail1,
                       const char* detail2, const char* detail3)>;
void setErrorReporter(ErrorReporter reporter);
}  // namespace dbf

class Code4 {
 public:
  Code4();
  ~Code4();  // closes every data file still open through it
  Code4(const Code4&) = delete;
  Code4& operator=(const Code4&) = delete;

  // Current error code: 0 none, negative an error. While it is negative every
  // later compile and evaluation of an expression refuses; callers reset it
  // (error4set) once they have dealt with the error.
  int errorCode = 0;
  // Failed reads and writes of files counted since the object was made;
  // error4set leaves it alone, so that a long run that resets errorCode
  // after every expression still learns that a write was lost.
  long ioFailures = 0;

  // Switches: 0 off, any other value on.
  int errOff = 0;        // errors are recorded but never reported
  int errOpen = 1;       // a failed d4open / i4open is reported (always recorded)
  int errExpr = 1;       // compile errors of expressions are reported
  int errFieldName = 1;  // d4field reports an unknown field name
  int errTagName = 1;    // Tag4::init reports an unknown tag name
  int autoOpen = 0;      // production indexes are never opened by d4open; kept for callers
  int safety = 1;        // d4create refuses to replace an existing file while set
  // d4create makes a new table file durable (written beside, flushed and
  // renamed in, its name flushed too) before it is opened; 0 writes it in
  // place, for a file that is flushed later anyway before anyone relies on
  // it (a staged file, flushed when its commit begins). A memo file is
  // always made durable.
  int durableCreate = 1;
  int readOnly = 0;      // d4open opens files for reading only (every change is refused)
  int keepTags = 0;      // tags built by i4create are kept beside their files and taken
                         // again while a file is unchanged (see kept_tags.h)

  // Used by the expression engine: DTOC/CTOD picture, memo length in
  // expressions, and the buffers it shares among all expressions compiled
  // against files of this settings object (they only grow).
  std::string dateFormat = "MM/DD/YY";
  int memSizeMemoExpr = 1024;
  std::vector<char> workBuffer;
  std::vector<char> keyBuffer;

  // Expression engine for index keys and filters of files opened through this
  // object; null means the process-wide one (dbf::expressionEngine()).
  dbf::ExpressionEngine* expressions = nullptr;

  // Resets the switches and the error code to their defaults (files stay open).
  int init();
  // Closes every data file opened through this object. Returns 0 or the first error.
  int closeAll();
  // closeAll, then frees the shared buffers and clears the error code.
  int initUndo();

  // Files open through this object, in the order they were opened.
  const std::vector<Data4*>& openFiles() const { return files_; }
  // The open file whose alias equals the first 10 characters of alias,
  // compared without regard to ASCII case; null when none.
  Data4* data(std::string_view alias) const;

  // Records code (when negative) and reports it unless errOff is set.
  // Returns code.
  int error(int code, const char* detail1 = nullptr, const char* detail2 = nullptr,
            const char* detail3 = nullptr);
  // Like error(), for open failures: reported only while errOpen is set.
  int openError(int code, const char* detail1 = nullptr, const char* detail2 = nullptr);

 private:
  friend struct dbf::DataImpl;
  void attach(Data4* data);
  void detach(Data4* data);
  std::vector<Data4*> files_;
};

// C-style forms used by the callers.
int code4init(Code4* settings);
int code4close(Code4* settings);
int code4initUndo(Code4* settings);
Data4* code4data(Code4* settings, const char* alias);
int error4code(const Code4* settings);
// Sets the error code and returns the previous one.
int error4set(Code4* settings, int code);
