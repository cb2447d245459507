/*
 * Reads and writes single fields in the open file's record buffer. Every write puts its bytes
 * straight into DataImpl::record, then drops the buffer's cached numbers, marks the record changed
 * and bumps the change counter, so the next move writes the record and d4changeCount sees it. Text
 * is padded in place. Numbers are parsed and formatted to the field's width and decimals. Memo
 * fields go through DataImpl's memo text. Field4info gathers field descriptions into the
 * null-terminated FIELD4INFO array that d4create takes. The f4 functions wrap the members for
 * possibly null handles.
 */
#include "platform/dbf/field4.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dbf/codes.h"
#include "platform/dbf/data_impl.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/dbf/number_text.h"
#include "platform/text/gb2312.h"

using dbf::DataImpl;
using dbf::FieldDesc;

namespace {

const FieldDesc& desc(const Data4* d, int index) { return d->impl().field(index); }

// The field's bytes within the shared record buffer, whose address stays the same while the file
// is open.
char* fieldBytes(Data4* d, int index) {
  return d->impl().record.data() + desc(d, index).offset;
}

// Writes exactly len bytes into the field and marks the record changed; a
// file opened read-only refuses every change at once.
int store(Data4* d, int index, std::string_view bytes) {
  DataImpl& m = d->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "Str4::assign()", m.path.c_str(), "file is read only");
  std::memcpy(fieldBytes(d, index), bytes.data(), bytes.size());
  // Each writer ends this way: cached numbers are dropped because the bytes changed, changed makes
  // the next move write the record, and changes feeds d4changeCount.
  m.numbers.forget();
  m.changed = true;
  ++m.changes;
  return 0;
}

int refuse(Data4* d, int index, const char* op, const std::string& value) {
  // Detail reads as the field name, " = ", then the refused value.
  std::string detail = desc(d, index).name + " = " + value;
  return d->impl().fail(dbf::kErrParameter, op, detail.c_str(), "value does not fit the field");
}

}  // namespace

Field4::Field4(Data4& data, int j) { init(data, j); }
Field4::Field4(Data4& data, const char* name) { init(data, name); }

void Field4::forget() {
  // An invalid handle: every member tests data_ and gives an empty or zero result, or
  // kErrParameter for a write.
  data_ = nullptr;
  index_ = -1;
  record_ = nullptr;
  offset_ = len_ = dec_ = 0;
  type_ = '\0';
  number_ = dbf::FixedNumber();
  writer_ = dbf::FixedWriter();
  numbers_ = nullptr;
  numberPlace_ = -1;
  numberGroup_ = 0;
}

int Field4::init(Data4& data, int j) {
  // j counts from 1 and index_ from 0. On a bad j the handle is left invalid, not pointing at an
  // earlier field.
  if (j < 1 || j > d4numFields(&data)) {
    forget();
    return dbf::kErrParameter;
  }
  data_ = &data;
  index_ = j - 1;
  const FieldDesc& f = desc(data_, index_);
  record_ = data.impl().record.data();
  offset_ = f.offset;
  len_ = f.len;
  dec_ = f.dec;
  type_ = f.type;
  number_ = dbf::FixedNumber(len_, dec_);
  writer_ = dbf::FixedWriter(len_, dec_);
  numbers_ = &data.impl().numbers;
  // numberPlace_ is -1 when RecordNumbers has no place for this field, and the group then stays 0.
  numberPlace_ = numbers_->placeOf(index_);
  numberGroup_ = numberPlace_ >= 0 ? numbers_->groupOf(numberPlace_) : 0;
  return 0;
}

int Field4::init(Data4& data, const char* name) {
  int j = d4fieldNumber(&data, name);
  if (j < 0) {
    forget();
    DataImpl& m = data.impl();
    // The error is recorded only while errFieldName is set; kErrFieldName is returned either way.
    if (m.code->errFieldName) m.fail(dbf::kErrFieldName, name ? name : "", m.path.c_str());
    return dbf::kErrFieldName;
  }
  return init(data, j);
}

const char* Field4::name() const { return data_ ? desc(data_, index_).name.c_str() : ""; }

std::string Field4::str() const {
  if (!data_) return {};
  return std::string(ptr(), static_cast<std::size_t>(len()));
}

namespace {

// n bytes of text then blanks to the width, written in place. A field of
// 8 to 32 bytes (most text fields) takes a few 8-byte stores that stay inside
// it, blanks first and the text over them, rather than two calls.
inline void putPadded(char* to, std::size_t width, const char* text, std::size_t n) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  // Widths outside 8..32 use a plain copy and fill.
  if (width < 8 || width > 32) {
    std::memcpy(to, text, n);
    std::memset(to + n, ' ', width - n);
    return;
  }
  // Blanks over [n, width), in 8-byte pieces from the end (the last may
  // reach below n, where the text goes next).
  if (n < width) {
    // Each 8-byte store covers [end - 8, end), and end never drops below 8, so no store leaves the
    // field. Example: width 20, n 5 stores bytes 12..19, then 4..11, and stops; bytes 0..4 come
    // from the text. With n 0 a third store covers 0..7.
    for (std::size_t end = width;; end = end - 8 >= 8 ? end - 8 : 8) {
      std::memcpy(to + end - 8, &kBlanks, 8);
      if (end - 8 <= n) break;
    }
  }
  // The text: pieces of 8, 4, 2 bytes, the last piece of each size
  // overlapping the one before it.
  auto copy = [&](std::size_t at, auto piece) {
    std::memcpy(&piece, text + at, sizeof piece);
    std::memcpy(to + at, &piece, sizeof piece);
  };
  // n is at most width, so at most 32. With n 13: pieces at 0 and 5. With n 6: pieces 0..3 and
  // 2..5.
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) copy(i, std::uint64_t());
    copy(n - 8, std::uint64_t());
  } else if (n >= 4) {
    copy(0, std::uint32_t());
    copy(n - 4, std::uint32_t());
  } else if (n >= 2) {
    copy(0, std::uint16_t());
    copy(n - 2, std::uint16_t());
  } else if (n == 1) {
    to[0] = text[0];
  }
}

// Field4::assign for the types other than text, out of line so that the
// text path (the common one) stays short.
[[gnu::noinline]] int assignOther(Field4& field, std::string_view text) {
  Data4* data = field.data();
  const int index = field.number() - 1;
  const std::size_t width = static_cast<std::size_t>(field.len());
  switch (field.type()) {
    case 'M':
      return data->impl().setMemoText(index, text);
    case 'N':
    case 'F': {
      auto value = dbf::parseNumber(text);
      // Text that parseNumber rejects is refused. All-blank text that gets through is stored as a
      // blank field, not as a written number.
      if (!value) return refuse(data, index, "Str4::assign()", std::string(text));
      if (text.find_first_not_of(' ') == std::string_view::npos) {
        return store(data, index, std::string(width, ' '));
      }
      return field.assignDouble(*value);
    }
    default: {  // 'L'
      // Empty text becomes a blank. Lower-case t, y, f and n are upper-cased; only T, F, Y, N,
      // blank and ? are kept, and only that one byte is written.
      char c = text.empty() ? ' ' : text[0];
      if (c == 't' || c == 'y') c = static_cast<char>(c - 'a' + 'A');
      if (c == 'f' || c == 'n') c = static_cast<char>(c - 'a' + 'A');
      if (c != 'T' && c != 'F' && c != 'Y' && c != 'N' && c != ' ' && c != '?')
        return refuse(data, index, "Str4::assign()", std::string(text));
      return store(data, index, std::string(1, c));
    }
  }
}

}  // namespace

int Field4::assign(std::string_view text) {
  if (!data_) return dbf::kErrParameter;
  // Memo, number and logical types go to the out-of-line path; every other type is written as
  // padded text.
  if (type_ == 'M' || type_ == 'N' || type_ == 'F' || type_ == 'L') return assignOther(*this, text);
  // Text (and dates, held as text): text::padRight in place, cut at a
  // character boundary, blanks after.
  DataImpl& m = data_->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "Str4::assign()", m.path.c_str(), "file is read only");
  const std::size_t width = static_cast<std::size_t>(len_);
  // Text longer than the field is cut at a character boundary, so n can fall short of width and
  // blanks then fill the rest.
  const std::size_t n = text.size() <= width ? text.size() : text::boundaryAtOrBefore(text, width);
  putPadded(record_ + offset_, width, text.data(), n);
  m.numbers.forget();
  m.changed = true;
  ++m.changes;
  return 0;
}

int Field4::assignDouble(double value) {
  if (!data_) return dbf::kErrParameter;
  char t = type();
  // Only types other than M, L and D take a number.
  if (t == 'M' || t == 'L' || t == 'D') {
    return refuse(data_, index_, "Str4::assignDouble()", std::to_string(value));
  }
  DataImpl& m = data_->impl();
  // Written straight into the record buffer: a value that does not fit
  // leaves the field's bytes untouched. A read-only file's buffer is never
  // changed (a value that does not fit is still refused as such first).
  const bool fits = m.readOnly ? dbf::formatNumber(value, len(), decimals()).has_value()
                               : writer_.write(value, record_ + offset_);
  if (fits && m.readOnly) return m.fail(dbf::kErrWrite, "Str4::assign()", m.path.c_str(), "file is read only");
  if (!fits) {
    char buf[64];
    // The refused value is shown with the field's own number of decimals.
    std::snprintf(buf, sizeof buf, "%.*f", decimals(), value);
    return refuse(data_, index_, "Str4::assignDouble()", buf);
  }
  m.numbers.forget();
  m.changed = true;
  ++m.changes;
  return 0;
}

int Field4::assignLong(long value) { return assignDouble(static_cast<double>(value)); }

int Field4::assignField(const Field4& from) {
  if (!data_ || !from.data_) return dbf::kErrParameter;
  char to = type(), fr = from.type();
  // When a memo takes part the value goes through a string. A non-memo source loses its trailing
  // blanks.
  if (fr == 'M' || to == 'M') {
    std::string textValue;
    if (fr == 'M') {
      int rc = from.data_->impl().memoText(from.index_, textValue);
      if (rc < 0) return rc;
    } else {
      textValue = text::trimRight(from.str());
    }
    return to == 'M' ? data_->impl().setMemoText(index_, textValue) : assign(textValue);
  }
  bool toNum = to == 'N' || to == 'F';
  bool fromNum = fr == 'N' || fr == 'F';
  if (toNum && fromNum) {
    std::string raw = from.str();
    // A blank numeric source is passed on to assign as empty text, not as the number 0.
    if (raw.find_first_not_of(' ') == std::string::npos) return assign("");
    // Same width and decimals: the bytes are copied as they are, with no round trip through
    // double.
    if (len() == from.len() && decimals() == from.decimals()) {
      return store(data_, index_, raw);
    }
    return assignDouble(from.getDouble());
  }
  if (toNum) return assign(text::trim(from.str()));
  return assign(from.str());
}

double Field4::getDoubleOther(const char* record) const {
  if (!data_) return 0;
  std::string_view raw(record + offset_, static_cast<std::size_t>(len_));
  // Dates read as the day number from dateToDays. Logicals read as 1 for T, t, Y or y and 0
  // otherwise. Other types go through leadingNumber.
  if (type_ == 'D') return static_cast<double>(dbf::dateToDays(raw));
  if (type_ == 'L') {
    char c = len_ < 1 ? ' ' : raw[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 1 : 0;
  }
  return dbf::leadingNumber(raw);
}

// Whole numbers only: the fraction is cut off, and a value beyond the range
// of long (a wide N field can hold 25 digits) reads as the nearest long.
long Field4::getLong() const {
  // Example: 1e19 gives the largest long, -2.9 gives -2, and NaN gives 0.
  const double v = getDouble();
  constexpr double lowest = static_cast<double>(std::numeric_limits<long>::min());  // -2^63, exact
  if (std::isnan(v)) return 0;
  if (v <= lowest) return std::numeric_limits<long>::min();
  if (v >= -lowest) return std::numeric_limits<long>::max();  // 2^63 and beyond
  return static_cast<long>(v);
}

bool Field4::isTrue() const {
  if (!data_ || len() < 1) return false;
  char c = ptr()[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string Field4memo::str() const {
  if (!data_) return {};
  if (type() != 'M') return Field4::str();
  std::string out;
  data_->impl().memoText(index_, out);
  return out;
}

int Field4memo::assign(std::string_view text) {
  if (!data_) return dbf::kErrParameter;
  if (type() != 'M') return Field4::assign(text);
  return data_->impl().setMemoText(index_, text);
}

// The whole memo text is read in order to count its bytes.
int Field4memo::memoLen() const { return static_cast<int>(str().size()); }

// ---- Field4info ------------------------------------------------------------------

Field4info::Field4info(Data4& data) {
  // One entry per visible field, with its name, type, width and decimals.
  for (int j = 1; j <= d4numFields(&data); ++j) add(*d4fieldJ(&data, j));
}

// Only the entries are copied; view_ is rebuilt by fields().
Field4info::Field4info(const Field4info& other) : entries_(other.entries_) {}

Field4info& Field4info::operator=(const Field4info& other) {
  entries_ = other.entries_;
  view_.clear();
  return *this;
}

int Field4info::add(const char* name, char type, int len, int dec) {
  if (!name) return dbf::kErrParameter;
  entries_.push_back({name, type, len, dec});
  return 0;
}

int Field4info::add(const Field4& f) {
  if (!f.isValid()) return dbf::kErrParameter;
  return add(f.name(), f.type(), f.len(), f.decimals());
}

const FIELD4INFO* Field4info::fields() const {
  // Rebuilt on each call and ended by an entry with a null name. The name pointers point into
  // entries_, so the array holds only while entries_ and view_ are left unchanged.
  view_.clear();
  for (const Entry& e : entries_) view_.push_back({e.name.c_str(), e.type, e.len, e.dec});
  view_.push_back({nullptr, 0, 0, 0});
  return view_.data();
}

// ---- C-style forms ---------------------------------------------------------------

const char* f4name(const Field4* f) { return f ? f->name() : ""; }
// Each wrapper answers a null handle with an empty string, '\0' or 0, or with kErrParameter for a
// write.
char f4type(const Field4* f) { return f ? f->type() : '\0'; }
int f4len(const Field4* f) { return f ? f->len() : 0; }
int f4decimals(const Field4* f) { return f ? f->decimals() : 0; }
int f4offset(const Field4* f) { return f ? f->offset() : 0; }
int f4number(const Field4* f) { return f ? f->number() : 0; }
std::string f4str(const Field4* f) { return f ? f->str() : std::string(); }
const char* f4ptr(const Field4* f) { return f ? f->ptr() : ""; }
int f4assign(Field4* f, std::string_view text) { return f ? f->assign(text) : dbf::kErrParameter; }
int f4assignDouble(Field4* f, double v) { return f ? f->assignDouble(v) : dbf::kErrParameter; }
int f4assignLong(Field4* f, long v) { return f ? f->assignLong(v) : dbf::kErrParameter; }
int f4assignField(Field4* to, const Field4* from) {
  return to && from ? to->assignField(*from) : dbf::kErrParameter;
}
double f4double(const Field4* f) { return f ? f->getDouble() : 0; }
long f4long(const Field4* f) { return f ? f->getLong() : 0; }
int f4true(const Field4* f) { return f && f->isTrue() ? 1 : 0; }
// A Field4memo built from the handle, so a memo field gives its memo text and other types give
// their bytes.
std::string f4memoStr(const Field4* f) { return f ? Field4memo(*f).str() : std::string(); }
int f4memoAssign(Field4* f, std::string_view text) {
  return f ? Field4memo(*f).assign(text) : dbf::kErrParameter;
}
