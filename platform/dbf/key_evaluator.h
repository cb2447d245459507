#pragma once
// The interface through which the table engine gets the key of a record for
// an index tag, and whether a record passes a tag's filter.
//
// Keys and filters are expressions of the formula language. The formula
// engine plugs in by implementing ExpressionEngine and installing it with
// setExpressionEngine (or per settings object, Code4::expressions). Until
// then a built-in engine serves: keys that are a field name or field names
// joined by "+" (text fields), and filters made of comparisons of a field
// with a text constant (FIELD=='x', FIELD='x', FIELD<>'x', FIELD!='x',
// FIELD#'x') joined by .AND., .OR. and .NOT. (with parentheses). Filters
// beyond that are given as a callback (Tag4::setFilter).
//
// An expression is compiled against one open data file and evaluated on that
// file's current record (its record buffer, d4record).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Data4;

namespace dbf {

class KeyEvaluator {
 public:
  virtual ~KeyEvaluator() = default;
  // 'C' text (the bytes), 'N' number or 'D' date (8-byte ordered keys, see
  // orderedNumberKey), 'L' logical ("T" or "F").
  virtual char type() const = 0;
  virtual int length() const = 0;  // key length in bytes, fixed for the tag
  // Sets key to the key of the current record (exactly length() bytes).
  // Returns the length, or a negative error code.
  virtual int evaluate(std::string& key) = 0;
  // When the key is bytes of the record as they stand (text fields one after
  // another): each piece's offset in the record and its length, so that a
  // tag can take keys straight from the records read. Empty otherwise.
  virtual std::vector<std::pair<int, int>> recordSpans() const { return {}; }
};

class FilterEvaluator {
 public:
  virtual ~FilterEvaluator() = default;
  // 1 when the current record passes, 0 when not, negative on an error.
  virtual int evaluate() = 0;
};

class ExpressionEngine {
 public:
  virtual ~ExpressionEngine() = default;
  // Null on failure; the engine has then recorded (and reported) the error in
  // the file's settings object. Both refuse while its error code is negative.
  virtual std::unique_ptr<KeyEvaluator> compileKey(Data4& data, std::string_view text) = 0;
  virtual std::unique_ptr<FilterEvaluator> compileFilter(Data4& data, std::string_view text) = 0;
};

// The process-wide engine (the built-in one unless another was installed).
ExpressionEngine& expressionEngine();
// Installs engine process-wide; null restores the built-in engine.
void setExpressionEngine(ExpressionEngine* engine);
ExpressionEngine& builtinExpressionEngine();

// Key forms shared with the formula engine.
// 8 bytes: the double's bytes from the most significant, with the top bit
// inverted for values >= 0 and every bit inverted for negative values, so
// that unsigned byte order is numeric order.
std::string orderedNumberKey(double value);
double numberFromOrderedKey(std::string_view key);
// Day number of a "CCYYMMDD" date (Julian day number, 2000-01-01 = 2451545);
// 0 for a blank or invalid date.
long dateToDays(std::string_view ccyymmdd);
// "CCYYMMDD" of a day number; 8 blanks for 0 or less.
std::string daysToDate(long days);

}  // namespace dbf
