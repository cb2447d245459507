#include "platform/text/kept_bytes.h"

#include "platform/text/gb2312.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace text {

namespace {

struct StoredChar {
  std::string_view bytes;
  QString shown;
};

std::vector<StoredChar> storedChars(std::string_view stored) {
  std::vector<StoredChar> out;
  for (std::size_t at = 0; at < stored.size();) {
    const std::size_t n = charBytes(stored, at);
    const std::string_view bytes = stored.substr(at, n);
    out.push_back({bytes, decode(bytes)});
    at += n;
  }
  return out;
}

// The characters of a Qt text (a surrogate pair is one character).
std::vector<QString> qtChars(const QString& s) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      out.push_back(s.mid(i, 2));
      ++i;
    } else {
      out.push_back(QString(s[i]));
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> encodeKeeping(std::string_view stored, const QString& edited, QString* badChar) {
  const std::vector<StoredChar> was = storedChars(stored);
  const std::vector<QString> now = qtChars(edited);
  const std::size_t n = was.size(), m = now.size();
  // A stored character that GB2312 would not give back as its bytes (镕, 喆,
  // bytes that do not decode) outweighs any number of the others: the run
  // kept is the one that keeps the most of them, and of those the longest.
  // Otherwise a character typed next to one of them could take its place in
  // the run ("镕a" edited to "a镕" keeping the "a") and the stored character
  // would be refused as though it had been typed.
  const uint32_t heavy = static_cast<uint32_t>(std::min(n, m)) + 1;
  std::vector<uint32_t> weight(n);
  for (std::size_t i = 0; i < n; ++i) weight[i] = encode(was[i].shown) == std::string(was[i].bytes) ? 1 : heavy;
  // A stored text that ends in half a pair (a lone first byte, shown as
  // U+FFFD) keeps that byte only where nothing follows it: any byte after it
  // would make a pair with it, and the text written would no longer read as
  // the one shown. Where something follows, the mark is no stored character
  // and is refused like any character GB2312 lacks.
  const auto kept = [&](std::size_t i, std::size_t j) {
    if (was[i].shown != now[j]) return false;
    const bool lone = was[i].bytes.size() == 1 && isDoubleByte(static_cast<unsigned char>(was[i].bytes[0]));
    return !lone || j + 1 == m;
  };
  // Weighted longest common subsequence; texts are field-sized (a few
  // hundred characters at most), so the table is small.
  std::vector<std::vector<uint32_t>> best(n + 1, std::vector<uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;) {
      best[i][j] = std::max(best[i + 1][j], best[i][j + 1]);
      if (kept(i, j)) best[i][j] = std::max(best[i][j], weight[i] + best[i + 1][j + 1]);
    }
  std::string out;
  for (std::size_t i = 0, j = 0; j < m;) {
    if (i < n && kept(i, j) && best[i][j] == weight[i] + best[i + 1][j + 1]) {
      out.append(was[i].bytes);
      ++i;
      ++j;
      continue;
    }
    // A stored character the operator removed.
    if (i < n && best[i][j] == best[i + 1][j]) {
      ++i;
      continue;
    }
    QString bad;
    const std::optional<std::string> bytes = encode(now[j], &bad);
    if (!bytes) {
      if (badChar) *badChar = bad;
      return std::nullopt;
    }
    out += *bytes;
    ++j;
  }
  return out;
}

}  // namespace text
