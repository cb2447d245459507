/*
 * Compiles a classification condition into a filter expression by scanning it token by token with
 * a one-character lookahead. Each variable letter opens a group, each code or code range becomes a
 * SUBSTR comparison over the normalized code, codes in a group are joined by .OR. and groups by
 * .AND.. Position, current variable and pending codes are members, so compileQuiet resets them
 * before each run.
 */
#include "data/classify/condi_first_col.h"

#include "data/classify/ivar_construction.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only exactly three characters count after trimming; anything longer goes to the tokenizer, where
// a leading '.' is a syntax error.
bool isTrueCondition(std::string_view t) {
  return t.size() == 3 && t[0] == '.' && (t[1] == 'T' || t[1] == 't') && t[2] == '.';
}

}  // namespace

condiFirstCol::condiFirstCol(std::string_view text, CondiVariableLookup lookup)
    : text_(text), lookup_(std::move(lookup)) {}

const char* condiFirstCol::errorText(int code) {
  switch (code) {
    case errNone: return "无错";
    case errNoVariable: return "非法检索项名称";
    case errNoOpen: return "缺少左括号";
    default: return "语法错";
  }
}

void condiFirstCol::showError() const {
  ui::errorBeep();
  showInfo(QString::fromUtf8(errorText(error_)));
}

char condiFirstCol::peekNonBlank() const {
  std::size_t p = pos_;
  while (p < text_.size() && text_[p] == ' ') ++p;
  return p < text_.size() ? text_[p] : '\0';
}

// Only the space counts as a blank; a tab or any byte other than ASCII letters, digits and ( ) - ,
// becomes tkOther, which compileQuiet rejects. Letters followed by digits form one word, so "A1"
// is no variable.
condiFirstCol::Token condiFirstCol::nextToken() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  tokenText_.clear();
  if (pos_ >= text_.size()) return token_ = tkEnd;
  char c = text_[pos_];
  if (isAsciiLetter(c)) {
    while (pos_ < text_.size() && (isAsciiLetter(text_[pos_]) || isDigit(text_[pos_]))) tokenText_ += text_[pos_++];
    return token_ = tkWord;
  }
  if (isDigit(c)) {
    while (pos_ < text_.size() && isDigit(text_[pos_])) tokenText_ += text_[pos_++];
    return token_ = tkNumber;
  }
  ++pos_;
  tokenText_ = c;
  switch (c) {
    case '(': return token_ = tkOpen;
    case ')': return token_ = tkClose;
    case '-': return token_ = tkDash;
    case ',': return token_ = tkComma;
    default: return token_ = tkOther;
  }
}

bool condiFirstCol::fail(int code) {
  error_ = code;
  return false;
}

// With segments 2,2,2 of a six-character code, "110000" becomes "11" and "111200" becomes "1112":
// the first segment end whose remainder compares at or below all zeros cuts the code. A code
// shorter than that end has an empty tail, so "1" stays "1".
std::string condiFirstCol::normalizeCode(std::string_view code) const {
  if (!var_ || var_->segCount < 2) return std::string(code);
  const int length = var_->codeLength;
  for (int j = 0; j < var_->segCount - 1 && j < 5; ++j) {
    int end = var_->segStart[j] + var_->segLen[j];
    if (end > length) break;
    std::size_t want = static_cast<std::size_t>(length - end);
    std::string_view tail = code.size() > static_cast<std::size_t>(end) ? code.substr(end) : std::string_view{};
    tail = tail.substr(0, want);
    std::string zeros(want, '0');
    if (tail.compare(zeros) <= 0) return std::string(code.substr(0, std::min<std::size_t>(code.size(), end)));
  }
  return std::string(code);
}

// For A(11-13) this appends SUBSTR(A,1,2)>='11' .AND. SUBSTR(A,1,2)<='13'; a range without an
// upper code tests the lower one for equality. With no variable or no first code nothing is
// appended, yet the group state is still cleared.
void condiFirstCol::emitSpec() {
  if (var_ && !code1_.empty()) {
    std::string a = normalizeCode(code1_);
    char buf[64];
    if (range_ && !code2_.empty()) {
      std::string b = normalizeCode(code2_);
      std::snprintf(buf, sizeof buf, "SUBSTR(%c,1,%d)>='", var_->letter, static_cast<int>(a.size()));
      filter_ += buf + a + "' .AND. ";
      std::snprintf(buf, sizeof buf, "SUBSTR(%c,1,%d)<='", var_->letter, static_cast<int>(b.size()));
      filter_ += buf + b + "'";
    } else {
      std::snprintf(buf, sizeof buf, "SUBSTR(%c,1,%d)=='", var_->letter, static_cast<int>(a.size()));
      filter_ += buf + a + "'";
    }
  }
  code1_.clear();
  code2_.clear();
  range_ = false;
  pending_ = false;
}

// Every member the scan uses is reset first, so the same compiler can compile again; a blank text
// succeeds with an empty filter.
int condiFirstCol::compileQuiet() {
  filter_.clear();
  error_ = errNone;
  pos_ = 0;
  var_.reset();
  pending_ = range_ = itemOpen_ = false;
  code1_.clear();
  code2_.clear();
  if (isTrueCondition(text::trim(text_))) {
    filter_ = ".T.";
    return 1;
  }
  if (text::trim(text_).empty()) return 1;
  for (;;) {
    // For A(11-13,15): the word appends "(", the bracket marks a code pending, 11 and 13 fill
    // code1_ and code2_, the comma emits the range and adds .OR., 15 fills code1_, the closing
    // bracket emits it and the end adds ")".
    switch (nextToken()) {
      case tkWord: {
        std::optional<CondiVariable> v;
        if (tokenText_.size() == 1 && lookup_) v = lookup_(tokenText_[0]);
        if (!v) return fail(errNoVariable);
        if (peekNonBlank() != '(') return fail(errNoOpen);
        var_ = v;
        filter_ += "(";
        itemOpen_ = true;
        break;
      }
      case tkOpen:
        if (!var_) return fail(errSyntax2);
        if (!isDigit(peekNonBlank())) return fail(errSyntax);
        pending_ = true;
        break;
      case tkNumber: {
        if (!var_) return fail(errSyntax2);
        char n = peekNonBlank();
        // A code must be followed by ')', ',' or, before any dash, '-', so "11-13-15" fails.
        if (!(n == ')' || n == ',' || (n == '-' && !range_))) return fail(errSyntax);
        if (pending_) (range_ ? code2_ : code1_) = tokenText_;
        break;
      }
      case tkDash:
        if (!isDigit(peekNonBlank())) return fail(errSyntax);
        range_ = true;
        break;
      case tkComma:
        if (!isDigit(peekNonBlank())) return fail(errSyntax);
        if (!var_) return fail(errSyntax2);
        emitSpec();
        pending_ = true;
        filter_ += " .OR. ";
        break;
      case tkClose: {
        if (!itemOpen_ || !var_) return fail(errSyntax2);
        char n = peekNonBlank();
        if (!(n == '\0' || isAsciiLetter(n))) return fail(errSyntax);
        emitSpec();
        // A letter after ')' starts the next group, joined here; the last group is closed at tkEnd
        // instead.
        if (n != '\0') filter_ += ") .AND. ";
        itemOpen_ = false;
        break;
      }
      case tkEnd:
        // An item left open ("A(11") has no closing bracket: a syntax error,
        // not an empty group.
        if (itemOpen_) return fail(errSyntax);
        filter_ += ")";
        return 1;
      case tkOther:
        return fail(errSyntax);
    }
  }
}

int condiFirstCol::compile() {
  if (compileQuiet()) return 1;
  showError();
  return 0;
}

namespace {

// The process-wide classification variables, letters compared exactly.
std::optional<CondiVariable> classVariable(char letter) {
  // The layout is copied, so a compiled variable does not refer into the items that release()
  // clears.
  const ivarItem* item = classVariables().find(letter);
  if (!item || item->letter != letter) return std::nullopt;
  CondiVariable v;
  v.letter = item->letter;
  v.codeLength = item->codeLength;
  v.segCount = item->segCount;
  v.segStart = item->segStart;
  v.segLen = item->segLen;
  return v;
}

}  // namespace

CondiVariableLookup& condiVariables() {
  // Returned by reference so a caller can assign another lookup; each compiler copies it when
  // built.
  static CondiVariableLookup lookup = classVariable;
  return lookup;
}

int condiCheck(std::string_view text) {
  condiFirstCol c(text, condiVariables());
  return c.compile();
}

void condiToFilter(std::string& text, std::string& out) {
  text = text::trim(text);
  out.clear();
  if (text.empty()) return;
  condiFirstCol c(text, condiVariables());
  c.compile();
  out = c.filter();
}

int condiMatch(std::string_view text, Data4* data) {
  if (!data || d4recNo(data) < 1 || d4eof(data)) return 1;
  const std::string condition = text::trim(text);
  if (condition.empty()) return 1;
  condiFirstCol c(condition, condiVariables());
  if (!c.compileQuiet()) return 0;
  const long saved = d4recNo(data);
  Code4* code = d4code(data);
  int result = 0;
  {
    // The filter exists only inside this block, so it is destroyed before the error state is reset
    // and the record restored.
    auto filter = dbf::expressionEngine().compileFilter(*data, c.filter());
    if (filter) result = filter->evaluate() > 0 ? 1 : 0;
  }
  // An evaluation error left on the file's settings is cleared so later operations on the file do
  // not see it.
  if (code && code->errorCode != 0) error4set(code, 0);
  // The saved record is restored only when evaluation moved off it and it still lies within the
  // file.
  if (d4recNo(data) != saved && saved <= d4recCount(data)) d4go(data, saved);
  return result;
}
