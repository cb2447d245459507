#include "platform/text/gb2312.h"

#include <QList>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace text {
namespace {

// RAII holder of one iconv conversion descriptor.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

 private:
  iconv_t cd_;
};

// Converts one whole input; returns false at the first sequence that cannot
// be converted, with *consumed set to the number of input bytes taken.
bool convert(const Converter& c, std::string_view in, std::string& out, std::size_t* consumed) {
  iconv(c.get(), nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  std::vector<char> buf(in.size() * 4 + 16);
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buf.data();
    std::size_t outLeft = buf.size();
    std::size_t r = iconv(c.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      ok = false;
      break;
    }
  }
  if (consumed) *consumed = in.size() - inLeft;
  return ok;
}

// The character a converter gives for one GB2312 code, or 0 when it gives
// none or more than one.
char16_t decodedChar(const Converter& c, std::uint16_t code) {
  const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  std::string utf32;
  if (!c.valid() || !convert(c, std::string_view(in, 2), utf32, nullptr) || utf32.size() != 4) return 0;
  const std::uint32_t u = static_cast<unsigned char>(utf32[0]) | static_cast<unsigned char>(utf32[1]) << 8 |
                          static_cast<unsigned char>(utf32[2]) << 16 | static_cast<std::uint32_t>(utf32[3]) << 24;
  return u < 0x10000 ? static_cast<char16_t>(u) : 0;
}

// The GB2312 code of each character of the basic plane, 0 for none; built
// once from the codes GB2312 defines (rows A1 to F7, cells A1 to FE). A code
// is reached from the character decode() gives for it, so that decoding and
// encoding again gives the same bytes, and from the character the C
// library's GB2312 table gives for it: the two differ on A1A4 (decoded as
// "·" U+00B7, known to the C library as U+30FB) and A1AA ("—" U+2014 against
// U+2015), and either form typed goes to the code.
const std::vector<std::uint16_t>& codeTable() {
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(0x10000, 0);
    const Converter strict("UTF-32LE", "GB2312");
    const Converter wide("UTF-32LE", "GB18030");
    std::vector<std::uint16_t> defined;
    for (std::uint16_t lead = 0xA1; lead <= 0xF7; ++lead)
      for (std::uint16_t trail = 0xA1; trail <= 0xFE; ++trail) {
        const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
        if (const char16_t ch = decodedChar(strict, code)) {
          t[ch] = code;
          defined.push_back(code);
        }
      }
    // The decoder's characters last: they are the ones that must come back.
    for (std::uint16_t code : defined)
      if (const char16_t ch = decodedChar(wide, code)) t[ch] = code;
    return t;
  }();
  return table;
}

}  // namespace

QString decode(std::string_view gb) {
  thread_local Converter dec("UTF-8", "GB18030");
  QString result;
  std::size_t pos = 0;
  while (pos < gb.size()) {
    std::string utf8;
    std::size_t used = 0;
    const bool ok = dec.valid() && convert(dec, gb.substr(pos), utf8, &used);
    result += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    pos += used;
    if (ok) break;
    // Skip one undecodable byte (two when it opens an incomplete pair).
    result += QChar(0xFFFD);
    pos += (isDoubleByte(static_cast<unsigned char>(gb[pos])) && pos + 1 < gb.size()) ? 2 : 1;
  }
  return result;
}

std::optional<std::string> encode(const QString& textIn, QString* badChar) {
  const std::vector<std::uint16_t>& codes = codeTable();
  std::string out;
  out.reserve(static_cast<std::size_t>(textIn.size()) * 2);
  for (qsizetype i = 0; i < textIn.size(); ++i) {
    const char16_t ch = textIn[i].unicode();
    if (ch < 0x80) {
      out += static_cast<char>(ch);
      continue;
    }
    // A character outside the basic plane (a surrogate pair, or half of
    // one) has no GB2312 form.
    const std::uint16_t code = QChar::isSurrogate(ch) ? 0 : codes[ch];
    if (code == 0) {
      if (badChar) {
        const bool pair = textIn[i].isHighSurrogate() && i + 1 < textIn.size() && textIn[i + 1].isLowSurrogate();
        *badChar = textIn.mid(i, pair ? 2 : 1);
      }
      return std::nullopt;
    }
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

std::optional<std::size_t> byteWidth(const QString& t) {
  auto e = encode(t);
  if (!e) return std::nullopt;
  return e->size();
}

std::size_t charBytes(std::string_view s, std::size_t at) {
  return at + 1 < s.size() && isDoubleByte(static_cast<unsigned char>(s[at])) ? 2 : 1;
}

std::size_t boundaryAtOrBefore(std::string_view s, std::size_t maxBytes) {
  if (maxBytes >= s.size()) return s.size();
  std::size_t i = 0;
  while (i < maxBytes) {
    const std::size_t step = isDoubleByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

bool isBoundary(std::string_view s, std::size_t pos) {
  if (pos > s.size()) return false;
  return boundaryAtOrBefore(s, pos) == pos;
}

std::string gbLiteral(const char* utf8) { return encode(QString::fromUtf8(utf8)).value_or(std::string()); }

std::string cut(std::string_view s, std::size_t maxBytes) {
  return std::string(s.substr(0, boundaryAtOrBefore(s, maxBytes)));
}

std::string trimRight(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string trimLeft(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size() && s[begin] == ' ') ++begin;
  return std::string(s.substr(begin));
}

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string trim(std::string_view s) { return std::string(trimmedView(s)); }

std::string padRight(std::string_view s, std::size_t width) {
  std::string r = cut(s, width);
  r.append(width - r.size(), ' ');
  return r;
}

std::string padLeft(std::string_view s, std::size_t width) {
  std::string r = cut(s, width);
  return std::string(width - r.size(), ' ') + r;
}

}  // namespace text
