#include "platform/text/gb2312.h"

#include <QList>
#include <iconv.h>

#include <cerrno>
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
  thread_local Converter enc("GB2312", "UTF-8");
  std::string out;
  if (!enc.valid()) return std::nullopt;
  // Convert character by character, so the refused character can be named.
  const auto ucs4 = textIn.toUcs4();
  for (uint code : ucs4) {
    const char32_t ch = static_cast<char32_t>(code);
    const QString one = QString::fromUcs4(&ch, 1);
    const QByteArray utf8 = one.toUtf8();
    std::string piece;
    if (!convert(enc, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), piece,
                 nullptr) ||
        piece.empty()) {
      if (badChar) *badChar = one;
      return std::nullopt;
    }
    out += piece;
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
