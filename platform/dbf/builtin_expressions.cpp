// The built-in expression engine: keys made of field names, filters made of
// comparisons of fields with constants. It stands until the formula engine is
// installed and keeps working for files whose tags need no more.
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dbf/code4.h"
#include "platform/dbf/codes.h"
#include "platform/dbf/data4.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/dbf/number_text.h"

namespace dbf {

namespace {

// A field located once at compile time: the data file, the field's byte offset in the record
// buffer, its length and its type. bytes() reads the current record buffer on every call, so
// evaluators see whichever record is loaded.
struct FieldRef {
  Data4* data;
  int offset;
  int len;
  char type;
  const char* bytes() const { return d4record(static_cast<const Data4*>(data)) + offset; }
};

// d4field's own report is switched off for the lookup, so an unknown name is reported once, here,
// together with the file name. While the caller's errFieldName is clear, only the error code is
// recorded.
bool lookupField(Data4& data, std::string_view name, FieldRef& out) {
  std::string n(name);
  Code4& code = data.code();
  int saved = code.errFieldName;
  code.errFieldName = 0;
  Field4* f = d4field(&data, n.c_str());
  code.errFieldName = saved;
  if (!f) {
    if (code.errFieldName) code.error(kErrFieldName, n.c_str(), d4fileName(&data));
    else code.errorCode = kErrFieldName;
    return false;
  }
  out = {&data, f->offset(), f->len(), f->type()};
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A key made of one field, or of several character fields joined with '+'. Character keys are the
// field bytes as stored. Numeric and date keys become 8 bytes through orderedNumberKey. Logical
// keys are one byte, 'T' or 'F'.
class FieldsKey : public KeyEvaluator {
 public:
  FieldsKey(std::vector<FieldRef> parts, char type) : parts_(std::move(parts)), type_(type) {
    for (const FieldRef& f : parts_) length_ += f.len;
    // Example: a key of one N(10,2) field has length 8, not 10; C(5)+C(3) also has length 8, the
    // sum of its parts.
    if (type_ == 'N' || type_ == 'D') length_ = 8;
    if (type_ == 'L') length_ = 1;
  }
  char type() const override { return type_; }
  int length() const override { return length_; }
  int evaluate(std::string& key) override {
    // Only character keys can have more than one part (compileKey refuses the rest), so every
    // other type reads the first part only.
    const FieldRef& f = parts_.front();
    switch (type_) {
      case 'N':
        key = orderedNumberKey(leadingNumber(std::string_view(f.bytes(), std::size_t(f.len))));
        break;
      case 'D':
        key = orderedNumberKey(static_cast<double>(dateToDays(std::string_view(f.bytes(), 8))));
        break;
      case 'L': {
        char c = f.bytes()[0];
        key.assign(1, (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'T' : 'F');
        break;
      }
      default:
        key.clear();
        for (const FieldRef& p : parts_) key.append(p.bytes(), std::size_t(p.len));
    }
    return length_;
  }
  // Character keys list the record span (offset, length) of each part; other types list none,
  // since their key is a converted value.
  std::vector<std::pair<int, int>> recordSpans() const override {
    std::vector<std::pair<int, int>> spans;
    if (type_ == 'C')
      for (const FieldRef& p : parts_) spans.emplace_back(p.offset, p.len);
    return spans;
  }

 private:
  std::vector<FieldRef> parts_;
  char type_;
  int length_ = 0;
};

// ---- filters ----------------------------------------------------------------

struct Node {
  // A parsed filter node. And and Or hold two or more kids and Not holds one. Logical is a logical
  // field read alone. Compare holds a field, an operator and either text or, when numeric is set,
  // number.
  enum Kind { And, Or, Not, Compare, Logical } kind;
  std::vector<std::unique_ptr<Node>> kids;
  FieldRef field{};
  std::string op;
  std::string text;
  double number = 0;
  bool numeric = false;
};

bool evalNode(const Node& n) {
  switch (n.kind) {
    case Node::And:
      for (auto& k : n.kids)
        if (!evalNode(*k)) return false;
      return true;
    case Node::Or:
      for (auto& k : n.kids)
        if (evalNode(*k)) return true;
      return false;
    case Node::Not:
      return !evalNode(*n.kids.front());
    case Node::Logical: {
      char c = n.field.bytes()[0];
      return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case Node::Compare:
      break;
  }
  int c;
  if (n.numeric) {
    double left = leadingNumber(std::string_view(n.field.bytes(), std::size_t(n.field.len)));
    double diff = left - n.number;
    // Numbers within 0.000001 of each other count as equal: a field holding 3.0000005 compared
    // with 3 is equal.
    c = (diff >= -0.000001 && diff < 0.000001) ? 0 : (diff < 0 ? -1 : 1);
  } else {
    // Texts compare over the shorter length; on an equal prefix the longer is greater.
    std::size_t len = std::min<std::size_t>(std::size_t(n.field.len), n.text.size());
    // Example: a C(5) field holding 'AB   ' against 'AB'. The first two bytes match, so '=' is
    // true. '>' is also true, because the field's 5 bytes outnumber the text's 2. <=, >= and the
    // not-equal forms use the prefix result alone.
    c = std::memcmp(n.field.bytes(), n.text.data(), len);
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    bool prefixEqual = c == 0;
    if (prefixEqual && (n.op == "<" || n.op == ">"))
      c = std::size_t(n.field.len) > n.text.size() ? 1 : (std::size_t(n.field.len) < n.text.size() ? -1 : 0);
  }
  if (n.op == "=" || n.op == "==") return c == 0;
  if (n.op == "<>" || n.op == "!=" || n.op == "#") return c != 0;
  if (n.op == "<") return c < 0;
  if (n.op == ">") return c > 0;
  if (n.op == "<=") return c <= 0;
  if (n.op == ">=") return c >= 0;
  return false;
}

// Recursive descent over one filter text. orExpr is a list of andExpr joined by .OR., and andExpr
// is a list of factor joined by .AND. A factor is .NOT. factor, a parenthesised orExpr, or a field
// with an optional comparison. Any failure returns null up the chain.
class Parser {
 public:
  Parser(Data4& data, std::string_view text) : data_(data), s_(text) {}

  std::unique_ptr<Node> parse() {
    auto n = orExpr();
    skipBlanks();
    // Text left over after a complete expression, such as an unmatched ')', makes the whole filter
    // fail.
    if (!n || pos_ != s_.size()) return nullptr;
    return n;
  }
  // True when a field name failed lookupField, which has already raised the error, so the caller
  // must not raise a second one.
  bool fieldFailed() const { return fieldFailed_; }

 private:
  void skipBlanks() {
    while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
  }
  // Skips blanks, then matches w without regard to case (w is given in capitals) and consumes it
  // only on a match.
  bool word(const char* w) {
    skipBlanks();
    std::size_t n = std::strlen(w);
    if (s_.size() - pos_ < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::toupper(static_cast<unsigned char>(s_[pos_ + i])) != w[i]) return false;
    pos_ += n;
    return true;
  }
  std::unique_ptr<Node> orExpr() {
    auto left = andExpr();
    if (!left) return nullptr;
    if (!peekWord(".OR.")) return left;
    auto n = std::make_unique<Node>();
    n->kind = Node::Or;
    n->kids.push_back(std::move(left));
    while (word(".OR.")) {
      auto k = andExpr();
      if (!k) return nullptr;
      n->kids.push_back(std::move(k));
    }
    return n;
  }
  std::unique_ptr<Node> andExpr() {
    auto left = factor();
    if (!left) return nullptr;
    if (!peekWord(".AND.")) return left;
    auto n = std::make_unique<Node>();
    n->kind = Node::And;
    n->kids.push_back(std::move(left));
    while (word(".AND.")) {
      auto k = factor();
      if (!k) return nullptr;
      n->kids.push_back(std::move(k));
    }
    return n;
  }
  bool peekWord(const char* w) {
    std::size_t saved = pos_;
    bool ok = word(w);
    pos_ = saved;
    return ok;
  }
  std::unique_ptr<Node> factor() {
    if (word(".NOT.")) {
      auto k = factor();
      if (!k) return nullptr;
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      n->kids.push_back(std::move(k));
      return n;
    }
    skipBlanks();
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      auto n = orExpr();
      skipBlanks();
      if (!n || pos_ >= s_.size() || s_[pos_] != ')') return nullptr;
      ++pos_;
      return n;
    }
    // field name
    std::size_t start = pos_;
    while (pos_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      // A byte of 0x80 or more starts a two-byte character, which is taken whole into the name;
      // such a byte standing last in the text ends the name.
      if (c >= 0x80 && pos_ + 1 < s_.size()) {
        pos_ += 2;
        continue;
      }
      if (std::isalnum(c) || c == '_') ++pos_;
      else break;
    }
    if (pos_ == start) return nullptr;
    auto n = std::make_unique<Node>();
    if (!lookupField(data_, s_.substr(start, pos_ - start), n->field)) {
      fieldFailed_ = true;
      return nullptr;
    }
    skipBlanks();
    // Two-character operators come before their one-character prefixes, so '<=' is not read as '<'
    // followed by '='.
    static const char* ops[] = {"==", "<>", "!=", "<=", ">=", "=", "<", ">", "#"};
    for (const char* op : ops) {
      std::size_t len = std::strlen(op);
      if (s_.substr(pos_, len) == op) {
        n->op = op;
        pos_ += len;
        break;
      }
    }
    if (n->op.empty()) {
      // A field with no operator is a filter only when it is logical, as in 'PAID .AND. AMT > 0'.
      if (n->field.type != 'L') return nullptr;
      n->kind = Node::Logical;
      return n;
    }
    n->kind = Node::Compare;
    skipBlanks();
    if (pos_ >= s_.size()) return nullptr;
    char q = s_[pos_];
    // Constants may be quoted with ' or " or enclosed in [ ]. There is no escape: the text ends at
    // the first closing character.
    if (q == '\'' || q == '"' || q == '[') {
      char close = q == '[' ? ']' : q;
      std::size_t end = s_.find(close, pos_ + 1);
      if (end == std::string_view::npos) return nullptr;
      n->text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return n;
    }
    std::size_t numStart = pos_;
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                s_[pos_] == '-' || s_[pos_] == '+')) {
      // A dot that begins .AND. or .OR. ends the number, so 'QTY=5.AND.X' reads 5 and leaves .AND.
      // for andExpr.
      if (s_[pos_] == '.' && (peekWord(".AND.") || peekWord(".OR."))) break;
      ++pos_;
    }
    auto value = parseNumber(s_.substr(numStart, pos_ - numStart));
    // Numeric constants are accepted only against N and F fields; an empty or unreadable span
    // fails the factor.
    if (pos_ == numStart || !value || (n->field.type != 'N' && n->field.type != 'F')) return nullptr;
    n->numeric = true;
    n->number = *value;
    return n;
  }

  Data4& data_;
  std::string_view s_;
  std::size_t pos_ = 0;
  bool fieldFailed_ = false;
};

class TreeFilter : public FilterEvaluator {
 public:
  explicit TreeFilter(std::unique_ptr<Node> root) : root_(std::move(root)) {}
  int evaluate() override { return evalNode(*root_) ? 1 : 0; }

 private:
  std::unique_ptr<Node> root_;
};

class BuiltinEngine : public ExpressionEngine {
 public:
  std::unique_ptr<KeyEvaluator> compileKey(Data4& data, std::string_view text) override {
    Code4& code = data.code();
    // Nothing is compiled while an error is pending in the settings object.
    if (code.errorCode < 0) return nullptr;
    std::vector<FieldRef> parts;
    std::string_view rest = text;
    while (true) {
      // The text is split at each '+', and each trimmed piece must name a field. 'NAME + CITY'
      // gives two parts. 'NAME+' or an empty text ends in an empty piece and is refused.
      std::size_t plus = rest.find('+');
      std::string_view name = trimmed(rest.substr(0, plus));
      FieldRef f{};
      if (name.empty()) return refuse(code, text);
      if (!lookupField(data, name, f)) return nullptr;
      parts.push_back(f);
      if (plus == std::string_view::npos) break;
      rest.remove_prefix(plus + 1);
    }
    // The key type is that of the first field. F keys are treated as N and memo keys are refused.
    // Several parts are accepted only when every one is a character field.
    char type = parts.front().type;
    if (type == 'F') type = 'N';
    if (type == 'M') return refuse(code, text);
    if (parts.size() > 1) {
      for (const FieldRef& f : parts)
        if (f.type != 'C') return refuse(code, text);
    }
    return std::make_unique<FieldsKey>(std::move(parts), type);
  }

  std::unique_ptr<FilterEvaluator> compileFilter(Data4& data, std::string_view text) override {
    Code4& code = data.code();
    if (code.errorCode < 0) return nullptr;
    Parser p(data, text);
    auto root = p.parse();
    if (!root) {
      // A syntax failure is raised here; a failed field lookup was already raised by lookupField.
      if (!p.fieldFailed()) refuse(code, text);
      return nullptr;
    }
    return std::make_unique<TreeFilter>(std::move(root));
  }

 private:
  // Reports through error only while errExpr is set; otherwise it only records kErrKey. It returns
  // null so callers can return its result directly.
  static std::nullptr_t refuse(Code4& code, std::string_view text) {
    std::string t(text);
    if (code.errExpr) code.error(kErrKey, "expression", t.c_str());
    else code.errorCode = kErrKey;
    return nullptr;
  }
};

}  // namespace

// One engine, made on first use and shared by every caller; it holds no state of its own.
ExpressionEngine& builtinExpressionEngine() {
  static BuiltinEngine engine;
  return engine;
}

}  // namespace dbf
