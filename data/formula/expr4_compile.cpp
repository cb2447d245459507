// The compiler: scanner, operator-precedence parser producing postfix steps,
// and the typing pass that chooses each operator's variant and fixes every
// result's position in the work buffer.
#include "data/formula/error4.h"
#include "data/formula/expr4_internal.h"
#include "platform/dbf/data4.h"
#include "platform/os/name_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace expr4;

namespace {

// A number constant used as a count, cut to a whole number within [lo, hi]
// before the conversion to int (NaN gives lo).
int constantCount(double v, double lo, double hi) {
  // NaN fails v >= lo and so takes lo. For example, constantCount(2.9, 0, 15) is 2, -3 gives 0,
  // and 1e20 gives 15.
  if (!(v >= lo)) return static_cast<int>(lo);
  if (v > hi) return static_cast<int>(hi);
  return static_cast<int>(std::trunc(v));
}

// Entries below zero on the operator stack are markers; entries from 0 up are rows of the function
// table.
constexpr int OpenMarker = -1;  // a parenthesis or a function call
constexpr int MoreMarker = -2;  // one more operand of the .AND. / .OR. above it

// The work buffer an expression may ask for; anything larger is refused as
// out of memory rather than attempted.
constexpr int workLimit = 1 << 20;

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Names are runs of ASCII letters, digits, "_" and GB2312 bytes, so that
// names such as the month constant can be written.
bool isNameChar(unsigned char c) { return isAsciiLetter(c) || isDigit(c) || c == '_' || c >= 160; }
// Upper-cases ASCII only, so GB2312 bytes pass unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper(c);
  return u;
}
// Only text is upper-cased, so word must already be given in upper case.
bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(text[i]) != word[i]) return false;
  return true;
}

const Expr4function& row(int r) { return functions[r]; }

class Parser {
 public:
  Parser(Data4* data, std::string_view source)
      : data_(data), code_(d4code(data)), src_(source) {}

  Expr4* run();

 private:
  // Records a compile error; reported only while the settings object reports
  // expression errors. Always returns false.
  bool fail(int code, const char* d1 = nullptr, const char* d2 = nullptr, const char* d3 = nullptr) {
    // Only the first error is kept and reported; later failures in the same compile return false
    // quietly. When no first detail is given, the source text is used instead.
    if (error_ == 0) {
      error_ = code;
      if (code_->errExpr) error4show(code_, code, d1 ? d1 : src_.c_str(), d2, d3);
    }
    return false;
  }

  bool atEnd() const { return pos_ >= src_.size(); }
  // cur() is 0 at the end of the text, so tests there for "(", ")" or "," are false.
  unsigned char cur() const { return atEnd() ? 0 : static_cast<unsigned char>(src_[pos_]); }
  std::string_view rest() const { return std::string_view(src_).substr(std::min(pos_, src_.size())); }
  void skipBlanks() {
    while (cur() == ' ') ++pos_;
  }
  void skipControls() {  // characters 1 to 32
    while (!atEnd() && cur() >= 1 && cur() <= 32) ++pos_;
  }

  bool pushMarkerOrRow(int entry) {
    // A full operator stack is refused with -920.
    if (static_cast<int>(ops_.size()) >= operatorStackLimit) return fail(-920);
    ops_.push_back(entry);
    return true;
  }
  // Returns the offset of the bytes among the constants, or -1 after recording -920 when the limit
  // would be passed.
  int addConstant(const void* bytes, std::size_t n) {
    if (constants_.size() + n > static_cast<std::size_t>(constantsLimit)) {
      fail(-920);
      return -1;
    }
    int at = static_cast<int>(constants_.size());
    constants_.append(static_cast<const char*>(bytes), n);
    return at;
  }
  // The returned reference is only good until the next addStep, which may move the vector.
  Expr4step& addStep(int r, int parms = 0) {
    Expr4step s;
    s.functionI = r;
    s.numParms = parms;
    steps_.push_back(s);
    return steps_.back();
  }

  bool expression();
  bool value();
  bool name();
  bool functionCall(std::string_view fname);
  bool numberConstant(double v);
  int lookupOperator() const;
  int lookupLogicalWord() const;
  bool pushOperator(int r);
  void emitOperator(int r);
  bool type();

  Data4* data_;
  Code4* code_;
  std::string src_;
  std::size_t pos_ = 0;
  std::vector<int> ops_;
  std::string constants_;
  std::vector<Expr4step> steps_;
  int error_ = 0;
  // Filled by the typing pass.
  int workLen_ = 0;
  int resultLen_ = 0;
  char resultType_ = 0;
  bool hasTrim_ = false;
};

int Parser::lookupOperator() const {
  // Up to eight characters, upper-cased, are compared with each operator row's name in table
  // order; the first match wins.
  std::string text = upperAscii(rest().substr(0, 8));
  for (int r = FirstOperator; r <= LastOperator; ++r) {
    const char* n = row(r).name;
    if (!n || n[0] != text[0]) continue;
    std::string_view name(n);
    if (text.compare(0, name.size(), name) != 0) continue;
    // "-" is not taken when "->" follows, nor "=" when "==" follows, so the scan goes on to
    // another row.
    if (name == "-" && text.compare(0, 2, "->") == 0) continue;
    if (name == "=" && text.compare(0, 2, "==") == 0) continue;
    return r;
  }
  return -1;
}

int Parser::lookupLogicalWord() const {
  std::string text = upperAscii(rest().substr(0, 8));
  // Rows from FirstLogicalWord to Not are the dotted words. .NOT. is handled by value(), and the
  // others become steps with a 4-byte logical result.
  for (int r = FirstLogicalWord; r <= Not; ++r) {
    std::string_view name(row(r).name);
    if (text.compare(0, name.size(), name) == 0) return r;
  }
  return -1;
}

void Parser::emitOperator(int r) {
  // Each MoreMarker directly below adds one operand. "A .AND. B .AND. C" therefore becomes a
  // single step with three operands.
  int parms = row(r).parmCount < 0 ? 2 : row(r).parmCount;
  while (!ops_.empty() && ops_.back() == MoreMarker) {
    ops_.pop_back();
    ++parms;
  }
  addStep(r, parms);
}

bool Parser::pushOperator(int r) {
  // Operators of equal or higher priority on top are emitted first, so equal priorities group from
  // the left: in "1 - 2 + 3" the "-" is emitted when "+" arrives. A marker stops the loop, so
  // nothing is emitted past an open parenthesis.
  while (!ops_.empty() && ops_.back() >= 0) {
    int t = ops_.back();
    if (row(t).priority < row(r).priority) break;
    // A second variable-count operator of the same kind merges with the one on top instead of
    // being emitted.
    if (t == r && row(r).parmCount == -1) {
      ops_.back() = MoreMarker;
      break;
    }
    ops_.pop_back();
    emitOperator(t);
  }
  return pushMarkerOrRow(r);
}

bool Parser::expression() {
  if (!value()) return false;
  for (;;) {
    skipControls();
    // Stopping at ")" or "," leaves value() and functionCall() to close a parenthesis or to read
    // the next argument.
    if (atEnd() || cur() == ')' || cur() == ',') break;
    int r = lookupOperator();
    if (r < 0) return fail(-480);
    // Two references joined by ":" have no evaluation; refused rather than
    // leaving an operand behind on the evaluation stack.
    if (row(r).code == CodeRangeJoin) return fail(-480);
    pos_ += std::string_view(row(r).name).size();
    if (!pushOperator(r)) return false;
    if (!value()) return false;
  }
  // Emits every operator down to the innermost OpenMarker; the marker stays for the caller that
  // pushed it to pop.
  while (!ops_.empty() && ops_.back() != OpenMarker) {
    int t = ops_.back();
    ops_.pop_back();
    if (t >= 0) emitOperator(t);
  }
  return error_ == 0;
}

bool Parser::numberConstant(double v) {
  // The double's 8 bytes are stored among the constants, and the step reads them from constPos.
  int at = addConstant(&v, sizeof v);
  if (at < 0) return false;
  Expr4step& s = addStep(NumberConst);
  s.constPos = at;
  s.len = 8;
  return true;
}

bool Parser::value() {
  skipBlanks();
  unsigned char c = cur();
  if (atEnd()) return fail(-490);
  if (c == '(') {
    ++pos_;
    // The marker keeps pushOperator and the closing loop inside the parenthesis from emitting
    // operators of the outer level.
    if (!pushMarkerOrRow(OpenMarker)) return false;
    if (!expression()) return false;
    while (!atEnd() && cur() < '!') ++pos_;
    if (cur() != ')') return fail(-450);
    ++pos_;
    ops_.pop_back();
    return true;
  }
  if (c == '.') {
    // A "." that starts no logical word falls through to the number case, so ".5" reads as a
    // number.
    int r = lookupLogicalWord();
    if (r >= 0) {
      pos_ += std::string_view(row(r).name).size();
      if (r == Not) {
        if (!value()) return false;
        return pushMarkerOrRow(Not);
      }
      addStep(r);
      steps_.back().len = 4;
      return true;
    }
  }
  if (c == '\'' || c == '"' || c == '[') {
    char close = c == '[' ? ']' : static_cast<char>(c);
    std::size_t start = ++pos_;
    std::size_t end = src_.find(close, start);
    // A quote without its closing character takes the rest of the source as the text, and pos_
    // then stops at the end.
    if (end == std::string::npos) end = src_.size();
    pos_ = std::min(end + 1, src_.size());
    int at = addConstant(src_.data() + start, end - start);
    if (at < 0) return false;
    Expr4step& s = addStep(TextConst);
    s.constPos = at;
    s.len = static_cast<int>(end - start);
    return true;
  }
  if (isDigit(c) || c == '-' || c == '+' || c == '.') {
    std::size_t start = pos_++;
    while (!atEnd() && (isDigit(cur()) || cur() == '.')) {
      if (cur() == '.') {
        std::string_view r = rest();
        // Stops before a dotted logical word, so in "1.AND.X" the number is "1".
        if (startsWithNoCase(r, ".AND.") || startsWithNoCase(r, ".OR.") || startsWithNoCase(r, ".NOT."))
          break;
      }
      ++pos_;
    }
    // A letter right after the digits means the token was no number, so it is read again from its
    // start as a name.
    if (!isAsciiLetter(cur())) {
      std::string_view lit = std::string_view(src_).substr(start, std::min<std::size_t>(pos_ - start, maxNumberLiteral));
      // std::from_chars accepts a leading minus but not a plus. Text it cannot read leaves v at 0.
      if (!lit.empty() && lit[0] == '+') lit.remove_prefix(1);
      double v = 0;
      std::from_chars(lit.data(), lit.data() + lit.size(), v);
      return numberConstant(v);
    }
    pos_ = start;  // read again as a name
  }
  return name();
}

bool Parser::name() {
  auto readName = [&]() {
    std::size_t start = pos_;
    while (!atEnd() && isNameChar(cur())) ++pos_;
    return std::string(src_, start, pos_ - start);
  };
  std::string first = readName();
  if (first.empty()) return fail(-490);
  skipControls();
  if (cur() == '(') return functionCall(first);

  Data4* file = data_;
  std::string word = first;
  std::string alias = upperAscii(std::string_view(first).substr(0, maxFieldName));
  // "A.B" is read as an alias and a field only when the first name names an open data file;
  // otherwise the "." is left for what follows. "->" requires the file and fails with -420 without
  // one.
  if (cur() == '.' && code_->data(alias)) {
    file = code_->data(alias);
    ++pos_;
    word = readName();
  } else if (rest().substr(0, 2) == "->") {
    file = code_->data(alias);
    if (!file) return fail(-420, alias.c_str(), src_.c_str());
    pos_ += 2;
    word = readName();
  }

  // A cell reference such as "H3L4" is stored with its NUL, which len counts. The test is
  // case-sensitive, so "h3" is taken as a field name.
  if (word.size() <= static_cast<std::size_t>(maxCellRef) && cellRefKind(word) != 0) {
    int at = addConstant(word.c_str(), word.size() + 1);
    if (at < 0) return false;
    Expr4step& s = addStep(CellRefConst);
    s.constPos = at;
    s.len = static_cast<int>(word.size() + 1);
    return true;
  }
  if (word.size() <= static_cast<std::size_t>(maxFieldName)) {
    // Looked up quietly; an unknown name is reported below.
    Code4& settings = file->code();
    // d4field is asked with field-name errors switched off, and both the switch and the error code
    // are restored afterwards. A missing field thus neither shows a message nor leaves a negative
    // code that would refuse every later compile.
    const int savedSwitch = settings.errFieldName, savedCode = settings.errorCode;
    settings.errFieldName = 0;
    Field4* f = d4field(file, word.c_str());
    settings.errFieldName = savedSwitch;
    settings.errorCode = savedCode;
    if (!f) {
      // The month constant may be written without parentheses when no field
      // bears its name.
      if (word == row(FirstFunction + 33).name) return functionCall(word);
      error_ = -210;
      if (code_->errFieldName) error4show(code_, -210, word.c_str(), src_.c_str());
      return false;
    }
    int r;
    switch (f4type(f)) {
      case 'C': r = FieldC; break;
      case 'D': r = FieldDateText; break;
      case 'N':
      case 'F': r = FieldNumText; break;
      case 'L': r = FieldL; break;
      case 'M': r = FieldMemo; break;
      default: return fail(-460, "Unknown field type", src_.c_str());
    }
    Expr4step& s = addStep(r);
    s.field = f;
    s.data = file;
    // A memo field takes the settings' memo expression size, a logical 4 bytes, and any other
    // field its width.
    s.len = r == FieldMemo ? code_->memSizeMemoExpr : r == FieldL ? 4 : f4len(f);
    return true;
  }
  return fail(-490);
}

bool Parser::functionCall(std::string_view fname) {
  std::string wanted = upperAscii(fname);
  int r = -1;
  // The function rows end at the first row with a negative code. The first row whose name equals
  // the upper-cased name is taken, and type() later picks among the following rows of the same
  // code.
  for (int i = FirstFunction; row(i).code >= 0; ++i) {
    if (row(i).name && wanted == row(i).name) {
      r = i;
      break;
    }
  }
  if (r < 0) return fail(-470, std::string(fname).c_str(), src_.c_str());
  const int fcode = row(r).code;

  std::vector<std::size_t> argStart;
  // Without "(", as for the month constant written bare, there are no arguments.
  if (cur() == '(') {
    ++pos_;
    if (!pushMarkerOrRow(OpenMarker)) return false;
    skipControls();
    if (cur() == ')') {
      ++pos_;
    } else {
      for (;;) {
        // Each argument's first step index is kept, so that takeConstant can check an argument
        // compiled to exactly one number constant.
        argStart.push_back(steps_.size());
        if (!expression()) return false;
        skipControls();
        if (atEnd()) return fail(-450);
        if (cur() == ',') {
          ++pos_;
          continue;
        }
        if (cur() == ')') {
          ++pos_;
          break;
        }
        return fail(-400);
      }
    }
    ops_.pop_back();
  }

  // A trailing argument that is one number constant: its value, and the step removed.
  auto takeConstant = [&](double& v) {
    // Only the last remaining argument can be taken. Its step is removed so nothing evaluates it,
    // and its value lives on in the function step's len or constPos.
    std::size_t k = argStart.back();
    if (steps_.size() != k + 1 || steps_[k].functionI != NumberConst) return fail(-425);
    std::memcpy(&v, constants_.data() + steps_[k].constPos, sizeof v);
    steps_.pop_back();
    argStart.pop_back();
    return true;
  };

  int len = 0, constPos = 0;
  // The constants of STR(x, length, decimals) are taken from the back, decimals first. STR(x) is
  // 10 wide with no decimals, and STR(x, 8, 2) gives len 8 and constPos 2.
  if (fcode == CodeStr) {
    double v;
    int length = 10, decimals = 0;
    if (argStart.size() == 3) {
      if (!takeConstant(v)) return false;
      // At most 15 decimals, none for a negative count (clamped before the
      // conversion, which any constant may otherwise overflow).
      decimals = constantCount(v, 0, 15);
    }
    if (argStart.size() == 2) {
      if (!takeConstant(v)) return false;
      length = constantCount(v, -1, 1e6);
    }
    // A negative length gives the default of 10.
    if (length < 0) length = 10;
    // Decimals must leave room for the point and a digit, so STR(x, 3, 5) keeps 1 decimal. Length
    // 1 gives -1, which the next line clamps to 0.
    if (length <= decimals + 1) decimals = length - 2;
    decimals = std::clamp(decimals, 0, 15);
    len = length;
    constPos = decimals;
  } else if ((fcode == CodeSubstr && argStart.size() == 3) || (fcode == CodeLeft && argStart.size() == 2)) {
    double v;
    if (!takeConstant(v)) return false;
    len = constantCount(v, 0, 1e6);
    if (fcode == CodeSubstr) {
      if (!takeConstant(v)) return false;
      // The 1-based start becomes 0-based: SUBSTR(t, 3, 2) gives constPos 2 and len 2. A start of
      // 0 gives -1, which type() clamps to 0. LEFT(t, n) keeps constPos 0.
      constPos = constantCount(std::trunc(v) - 1, -1, 1e6);
    }
  }
  int count = static_cast<int>(argStart.size());
  // Constants already taken no longer count, so STR(x, 8, 2) is checked as one argument.
  if (row(r).parmCount != -1 && count != row(r).parmCount)
    return fail(-430, src_.c_str(), "Function", std::string(fname).c_str());

  Expr4step& s = addStep(r, count);
  s.len = len;
  s.constPos = constPos;
  // These record functions read the data file the expression is compiled against.
  if (fcode == CodeDel || fcode == CodeDeleted || fcode == CodeReccount || fcode == CodeRecno)
    steps_.back().data = data_;
  if (fcode == CodeDtoc || fcode == CodeCtod) {
    const std::string& picture = code_->dateFormat;
    // The settings' date format is copied now, so a later change does not reach compiled
    // expressions. parmLen[2] holds its length and survives the typing pass only while the
    // function has fewer than three operands.
    int at = addConstant(picture.data(), picture.size());
    if (at < 0) return false;
    steps_.back().constPos = at;
    steps_.back().parmLen[2] = static_cast<int>(picture.size());
  }
  return true;
}

bool matches(int r, const std::vector<char>& types) {
  const Expr4function& f = row(r);
  // A variable-count row checks every operand against its first parameter type. Date and numeric
  // field texts (D, N) also match the day-number and number types (d, n), and type() then converts
  // those fields.
  if (f.parmCount != -1 && f.parmCount != static_cast<int>(types.size())) return false;
  for (std::size_t k = 0; k < types.size(); ++k) {
    char want = f.parmCount == -1 ? f.parmTypes[0] : f.parmTypes[k];
    char have = types[k];
    if (have == want) continue;
    if (have == 'D' && want == 'd') continue;
    if (have == 'N' && want == 'n') continue;
    return false;
  }
  return true;
}

bool Parser::type() {
  // Each Pending stands for one value on the simulated evaluation stack: its type, its length, its
  // place in the work buffer, the step that makes it and how many steps it spans.
  struct Pending {
    char type;
    int len;
    int pos;
    int step;
    int entries;
  };
  std::vector<Pending> pend;
  int nextPos = 0, need = 0;
  bool trimOrMemoSeen = false;

  for (std::size_t i = 0; i < steps_.size(); ++i) {
    Expr4step& s = steps_[i];
    const int first = s.functionI;
    const int n = s.numParms;
    if (row(first).parmCount != -1 && n != row(first).parmCount) return fail(-430);
    if (n > static_cast<int>(pend.size())) return fail(-950);
    std::vector<char> types;
    for (int k = 0; k < n; ++k) types.push_back(pend[pend.size() - n + k].type);

    int r = first;
    while (row(r).code == row(first).code && !matches(r, types)) ++r;
    if (row(r).code != row(first).code) return fail(-460);
    const int code = row(r).code;
    // "@" with a range on its right would read the range as a number.
    if (code == CodeUnit && types.size() == 2 && types[1] == 'A') return fail(-460);
    // Once a TRIM, LTRIM or memo step has been typed, every later plain concatenation uses the
    // trim variant, even one that is not over that text.
    if (r == ConcatPlain && trimOrMemoSeen) r = ConcatTrim;
    s.functionI = r;

    Pending* ops = n > 0 ? &pend[pend.size() - n] : nullptr;
    for (int k = 0; k < n; ++k) {
      char want = row(r).parmCount == -1 ? row(r).parmTypes[0] : row(r).parmTypes[k];
      Expr4step& op = steps_[ops[k].step];
      // A date or numeric field that feeds a d or n parameter is switched to the converting field
      // routine, whose result is an 8-byte double.
      if (ops[k].type == 'D' && want == 'd') {
        op.functionI = FieldDateDays;
        op.len = ops[k].len = 8;
        ops[k].type = 'd';
      } else if (ops[k].type == 'N' && want == 'n') {
        op.functionI = FieldNumber;
        op.len = ops[k].len = 8;
        ops[k].type = 'n';
      }
      // Text fields read by these operations are switched to FieldCopy.
      if (op.functionI == FieldC &&
          (r == ConcatPlain || r == ConcatTrim || r == MinusCC || code == CodeSubstr || code == CodeUpper ||
           code == CodeTrim || code == CodeLtrim || code == CodeLeft))
        op.functionI = FieldCopy;
      // Only three operand lengths are kept.
      if (k < 3) s.parmLen[k] = ops[k].len;
    }

    // The other table's code becomes part of a path: only a text constant
    // that is a table code is accepted.
    if (code == CodeOtherTable) {
      const Expr4step& left = steps_[ops[0].step];
      std::string_view tableCode;
      if (left.functionI == TextConst) tableCode = std::string_view(constants_).substr(left.constPos, left.len);
      if (left.functionI != TextConst || !os::isTableCode(tableCode))
        return fail(-420, std::string(tableCode).c_str(), src_.c_str());
    }

    const char rtype = row(r).resultType;
    int len = s.len;
    if (r == FieldMemo || code == CodeTrim || code == CodeLtrim) trimOrMemoSeen = true;
    if (code == CodeTrim || code == CodeLtrim) hasTrim_ = true;
    if (r <= FieldMemo) {
      // fields: lengths set by the parser (or by a conversion above)
    } else if (r == ConcatPlain || r == ConcatTrim || r == MinusCC) {
      // A concatenation's len is the sum of its operands, and constPos is where the right part
      // starts: "AB" + "CDE" gives len 5 and constPos 2.
      len = ops[0].len + ops[1].len;
      s.constPos = ops[0].len;
    } else if (code == CodeSubstr || code == CodeLeft) {
      // Start and count are clamped to the operand: over 6 characters, constPos 2 with len 10
      // gives len 4.
      int start = std::clamp(s.constPos, 0, ops[0].len);
      s.constPos = start;
      len = std::clamp(s.len, 0, ops[0].len - start);
    } else if (code == 160 || code == 180) {
      len = 8;
    } else if (code == CodeDtoc) {
      len = s.parmLen[2];
    } else if (code == CodeIif) {
      // IIF branches of unequal length are refused with -422.
      if (ops[1].len != ops[2].len) return fail(-422);
      len = ops[1].len;
    } else if (code == CodeUpper || code == CodeTrim || code == CodeLtrim) {
      len = ops[0].len;
    } else if (code == CodeDel || code == CodeMonth) {
      len = 1;
    } else if (rtype == 'L') {
      len = 4;
    } else if (rtype == 'D' || rtype == 'n' || rtype == 'd') {
      len = 8;
    } else if (rtype == 'A' && n > 0) {
      len = 0;
    }
    if (rtype == 'L' && n == 2 && types[0] == 'C') {
      // Text comparisons compare the shorter length: lengths 3 and 5 give constPos 3.
      s.constPos = std::min(ops[0].len, ops[1].len);
    }
    s.len = len;
    // A result is written where its first operand began, reusing that space; a step without
    // operands takes the place after the last result. For A + B over two numeric fields 10 wide, A
    // is at 0, B at 10 and the sum at 0; need is 20 and workLen 21.
    int pos = n > 0 ? ops[0].pos : nextPos;
    s.resultPos = pos;
    int entries = 1;
    // numEntries counts the step itself and every step its operands span.
    for (int k = 0; k < n; ++k) entries += ops[k].entries;
    s.numEntries = entries;
    pend.resize(pend.size() - n);

    // Numeric and date field texts reserve at least 8 bytes, the size of the double that a
    // conversion above writes at the same place.
    int reserved = (rtype == 'N' || rtype == 'D') ? std::max(len, 8) : len;
    nextPos = pos + reserved;
    need = std::max(need, pos + reserved);
    if (need > workLimit) return fail(-920);
    pend.push_back({rtype, len, pos, static_cast<int>(i), entries});
    // Too deep an evaluation stack is refused with -440.
    if (static_cast<int>(pend.size()) >= stackSlots) return fail(-440);
  }
  // Exactly one value must remain; anything else is refused with -950.
  if (pend.size() != 1) return fail(-950);
  for (Expr4step& s : steps_) s.routine = row(s.functionI).routine;
  // One byte more than the highest end of any result.
  workLen_ = need + 1;
  resultLen_ = pend.back().len;
  resultType_ = pend.back().type;
  return true;
}

Expr4* Parser::run() {
  // The outermost expression ends at the end of the text or at a ")" or ","
  // of its own level; the rest of the text is ignored.
  if (!expression()) return nullptr;
  // Anything left on the operator stack is refused with -410.
  if (!ops_.empty()) {
    fail(-410);
    return nullptr;
  }
  if (!type()) return nullptr;
  auto* e = new Expr4;
  e->steps = std::move(steps_);
  e->constants = std::move(constants_);
  e->source = src_;
  e->len = resultLen_;
  e->type = resultType_;
  e->data = data_;
  e->codeBase = code_;
  e->workLen = workLen_;
  e->hasTrim = hasTrim_;
  return e;
}

}  // namespace

Expr4* expr4parseLow(Data4* data, std::string_view source) {
  if (!data) return nullptr;
  Code4* code = d4code(data);
  // A negative code in the settings object refuses every compile. The reporter is installed each
  // time so the table engine's errors show the same way.
  if (!code || code->errorCode < 0) return nullptr;
  error4install();
  return Parser(data, source).run();
}

Expr4* expr4parseLow(Data4* data, const char* source) {
  return expr4parseLow(data, std::string_view(source ? source : ""));
}

void expr4release(Expr4* expr) { delete expr; }

char expr4resultType(const Expr4* e) { return e ? e->type : 0; }
int expr4resultLength(const Expr4* e) { return e ? e->len : 0; }
int expr4keyLength(const Expr4* e) {
  if (!e) return 0;
  switch (e->type) {
    case 'D':
    case 'N':
    case 'n':
    case 'd': return 8;
    case 'L': return 1;
    default: return e->len;
  }
}
const char* expr4sourceText(const Expr4* e) { return e ? e->source.c_str() : ""; }
Data4* expr4data(const Expr4* e) { return e ? e->data : nullptr; }

int cellRefKind(std::string_view t) {
  auto digits = [&](std::size_t& p) {
    std::size_t s = p;
    while (p < t.size() && isDigit(t[p])) ++p;
    return p > s;
  };
  // "H12" gives 1, "H3L4" gives 3 and "L7" gives 2; "H", "H3X" and lower-case letters give 0.
  std::size_t p = 1;
  if (t.empty()) return 0;
  if (t[0] == 'H') {
    if (!digits(p)) return 0;
    if (p == t.size()) return 1;
    if (t[p] != 'L') return 0;
    ++p;
    return digits(p) && p == t.size() ? 3 : 0;
  }
  if (t[0] == 'L') return digits(p) && p == t.size() ? 2 : 0;
  return 0;
}
