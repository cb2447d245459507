#include "platform/dbf/field4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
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

char* fieldBytes(Data4* d, int index) {
  return d->impl().record.data() + desc(d, index).offset;
}

// Writes exactly len bytes into the field and marks the record changed; a
// file opened read-only refuses every change at once.
int store(Data4* d, int index, std::string_view bytes) {
  DataImpl& m = d->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "Str4::assign()", m.path.c_str(), "file is read only");
  std::memcpy(fieldBytes(d, index), bytes.data(), bytes.size());
  m.changed = true;
  ++m.changes;
  return 0;
}

int refuse(Data4* d, int index, const char* op, const std::string& value) {
  std::string detail = desc(d, index).name + " = " + value;
  return d->impl().fail(dbf::kErrParameter, op, detail.c_str(), "value does not fit the field");
}

}  // namespace

Field4::Field4(Data4& data, int j) { init(data, j); }
Field4::Field4(Data4& data, const char* name) { init(data, name); }

void Field4::forget() {
  data_ = nullptr;
  index_ = -1;
  record_ = nullptr;
  offset_ = len_ = dec_ = 0;
  type_ = '\0';
  number_ = dbf::FixedNumber();
}

int Field4::init(Data4& data, int j) {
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
  return 0;
}

// A number field whose text lies in a 16-byte window of the record, read
// with one load: the window's bytes outside the field are left out by the
// masks (as blanks before the field, as nothing after it) and by the shuffle
// that lines the digits up, the point left out, for their sum. The texts it
// takes and the integer m it gives are those of FixedNumber::split; a text
// it does not take is read by the field's own reader.
struct Field4numbers::Layout {
  bool window = false;     // taken apart here
  int start = 0;           // the window's first byte in the record
  unsigned field = 0;      // bits of the field's bytes in the window
  unsigned before = 0;     // bits of the window's bytes before the field
  unsigned upTo = 0;       // bits of the bytes up to the field's end
  unsigned pointAt = 0;    // bit of the '.' (0: no decimals)
  int pointIndex = 0;      // the '.' as a byte of the record
  alignas(16) unsigned char digits[16] = {};  // shuffle: window byte of each digit, highest first
  double scale = 1;
};

Field4numbers::Field4numbers() = default;
Field4numbers::Field4numbers(const Field4numbers& other) = default;
Field4numbers& Field4numbers::operator=(const Field4numbers& other) = default;
Field4numbers::~Field4numbers() = default;

Field4numbers::Field4numbers(const std::vector<const Field4*>& fields) {
  fields_.reserve(fields.size());
  layout_.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field4* f = fields[i];
    fields_.push_back(f ? *f : Field4());
    if (!f || !f->data_ || (f->type_ != 'N' && f->type_ != 'F')) continue;
    const int width = d4recWidth(f->data_);
    const int len = f->len_, dec = f->dec_, end = f->offset_ + len;
    if (len < 1 || len > 16 || dec < 0 || dec >= len || width < 16) continue;
    Layout& l = layout_[i];
    l.window = true;
    l.start = end >= 16 ? end - 16 : 0;
    const int first = f->offset_ - l.start, stop = end - l.start;  // the field's bytes in the window
    l.upTo = stop >= 16 ? 0xFFFFu : (1u << stop) - 1;
    l.before = (1u << first) - 1;
    l.field = l.upTo & ~l.before;
    l.pointAt = dec > 0 ? 1u << (stop - dec - 1) : 0;
    l.pointIndex = end - dec - 1;
    int slot = 15;
    for (int b = stop - 1; b >= first; --b) {
      if (dec > 0 && b == stop - dec - 1) continue;
      l.digits[slot--] = static_cast<unsigned char>(b);
    }
    while (slot >= 0) l.digits[slot--] = 0x80;  // zero
    l.scale = dbf::detail::kPow10[dec];
  }
}

namespace {

constexpr std::uint64_t kSign = std::uint64_t(1) << 63;

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool windowNumber(const char* record, const unsigned char* digits, unsigned field,
                                          unsigned before, unsigned upTo, unsigned pointAt, int pointIndex,
                                          std::uint64_t& m, bool& negative) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const unsigned digit =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d))) & field;
  const unsigned blank =
      (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & field) | before;
  const unsigned rest = (digit | blank | pointAt) ^ upTo;
  negative = false;
  m = 0;
  if (rest != 0) {
    const unsigned minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')))) & field;
    if (minus != rest || rest != ((blank + 1) & ~blank)) [[unlikely]]
      return false;
    if (digit == 0) return true;
    negative = true;
  } else if (digit == 0) {
    return true;
  }
  if ((blank & (blank + 1)) != 0 || (pointAt != 0 && record[pointIndex] != '.')) [[unlikely]]
    return false;
  // Every byte of the field is now a digit, a blank, the '-' or the '.': the
  // last three saturate to 0.
  const __m128i n = _mm_shuffle_epi8(_mm_subs_epu8(v, _mm_set1_epi8('0')),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(digits)));
  const __m128i pairs = _mm_maddubs_epi16(n, _mm_set1_epi16(0x010A));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32((1 << 16) | 100));
  const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_set1_epi32((1 << 16) | 10000));
  const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  m = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
  return m <= (std::uint64_t(1) << 53);
}
#endif

}  // namespace

// The integer, scale and sign of fields [first, first + n) into num, den
// and flip (see readFrom); Window: through windowNumber where it can.
template <bool Window>
[[gnu::always_inline]] inline void Field4numbers::split(const char* record, std::size_t first, std::size_t n,
                                                         double* num, double* den, std::uint64_t* flip) const {
  for (std::size_t i = 0; i < n; ++i) {
    const Field4& f = fields_[first + i];
    const Layout& l = layout_[first + i];
    const char* rec = record ? record : f.record_;
    std::uint64_t m;
    bool negative;
#if defined(__x86_64__)
    if constexpr (Window) {
      if (l.window && windowNumber(rec + l.start, l.digits, l.field, l.before, l.upTo, l.pointAt,
                                   l.pointIndex - l.start, m, negative)) [[likely]] {
        num[i] = static_cast<double>(m);
        den[i] = l.scale;
        flip[i] = negative ? kSign : 0;
        continue;
      }
    }
#endif
    if ((f.type_ == 'N' || f.type_ == 'F') && f.number_.split(rec + f.offset_, m, negative)) [[likely]] {
      num[i] = static_cast<double>(m);
      den[i] = f.number_.scale();
      flip[i] = negative ? kSign : 0;
    } else {
      // Read whole; dividing by 1 keeps it as it is.
      num[i] = f.data_ ? f.getDoubleIn(rec) : 0.0;
      den[i] = 1.0;
      flip[i] = 0;
    }
  }
}

void Field4numbers::splitPortable(const char* record, std::size_t first, std::size_t n, double* num, double* den,
                                  std::uint64_t* flip) const {
  split<false>(record, first, n, num, den, flip);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void Field4numbers::splitAvx2(const char* record, std::size_t first, std::size_t n,
                                                      double* num, double* den, std::uint64_t* flip) const {
  split<true>(record, first, n, num, den, flip);
}
#endif

// Each field's text taken apart into its integer m, its scale and its sign,
// then all the divisions at once.
void Field4numbers::readFrom(const char* record, double* out) const {
  constexpr std::size_t kChunk = 32;
  double num[kChunk], den[kChunk];
  std::uint64_t flip[kChunk];
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
  for (std::size_t first = 0; first < fields_.size(); first += kChunk) {
    const std::size_t n = std::min(kChunk, fields_.size() - first);
#if defined(__x86_64__)
    if (avx2)
      splitAvx2(record, first, n, num, den, flip);
    else
#endif
      splitPortable(record, first, n, num, den, flip);
    dbf::divideMany(num, den, flip, n, out + first);
  }
}

int Field4::init(Data4& data, const char* name) {
  int j = d4fieldNumber(&data, name);
  if (j < 0) {
    forget();
    DataImpl& m = data.impl();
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

int Field4::assign(std::string_view text) {
  if (!data_) return dbf::kErrParameter;
  const std::size_t width = static_cast<std::size_t>(len());
  switch (type()) {
    case 'M':
      return data_->impl().setMemoText(index_, text);
    case 'N':
    case 'F': {
      auto value = dbf::parseNumber(text);
      if (!value) return refuse(data_, index_, "Str4::assign()", std::string(text));
      if (text.find_first_not_of(' ') == std::string_view::npos) {
        return store(data_, index_, std::string(width, ' '));
      }
      return assignDouble(*value);
    }
    case 'L': {
      char c = text.empty() ? ' ' : text[0];
      if (c == 't' || c == 'y') c = static_cast<char>(c - 'a' + 'A');
      if (c == 'f' || c == 'n') c = static_cast<char>(c - 'a' + 'A');
      if (c != 'T' && c != 'F' && c != 'Y' && c != 'N' && c != ' ' && c != '?')
        return refuse(data_, index_, "Str4::assign()", std::string(text));
      return store(data_, index_, std::string(1, c));
    }
    default:
      return store(data_, index_, text::padRight(text, width));
  }
}

int Field4::assignDouble(double value) {
  if (!data_) return dbf::kErrParameter;
  char t = type();
  if (t == 'M' || t == 'L' || t == 'D') {
    return refuse(data_, index_, "Str4::assignDouble()", std::to_string(value));
  }
  char text[400];
  const int width = len();
  std::optional<std::string> wide;
  bool fits;
  if (width <= static_cast<int>(sizeof text)) {
    fits = dbf::formatNumberTo(value, width, decimals(), text);
  } else {
    wide = dbf::formatNumber(value, width, decimals());
    fits = wide.has_value();
  }
  if (!fits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals(), value);
    return refuse(data_, index_, "Str4::assignDouble()", buf);
  }
  return store(data_, index_, wide ? std::string_view(*wide) : std::string_view(text, static_cast<std::size_t>(width)));
}

int Field4::assignLong(long value) { return assignDouble(static_cast<double>(value)); }

int Field4::assignField(const Field4& from) {
  if (!data_ || !from.data_) return dbf::kErrParameter;
  char to = type(), fr = from.type();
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
    if (raw.find_first_not_of(' ') == std::string::npos) return assign("");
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

int Field4memo::memoLen() const { return static_cast<int>(str().size()); }

// ---- Field4info ------------------------------------------------------------------

Field4info::Field4info(Data4& data) {
  for (int j = 1; j <= d4numFields(&data); ++j) add(*d4fieldJ(&data, j));
}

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
  view_.clear();
  for (const Entry& e : entries_) view_.push_back({e.name.c_str(), e.type, e.len, e.dec});
  view_.push_back({nullptr, 0, 0, 0});
  return view_.data();
}

// ---- C-style forms ---------------------------------------------------------------

const char* f4name(const Field4* f) { return f ? f->name() : ""; }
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
std::string f4memoStr(const Field4* f) { return f ? Field4memo(*f).str() : std::string(); }
int f4memoAssign(Field4* f, std::string_view text) {
  return f ? Field4memo(*f).assign(text) : dbf::kErrParameter;
}
