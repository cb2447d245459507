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
  // Longest common subsequence; texts are field-sized (a few hundred
  // characters at most), so the table is small.
  const std::size_t n = was.size(), m = now.size();
  std::vector<std::vector<uint16_t>> len(n + 1, std::vector<uint16_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      len[i][j] = was[i].shown == now[j] ? static_cast<uint16_t>(len[i + 1][j + 1] + 1)
                                         : std::max(len[i + 1][j], len[i][j + 1]);
  std::string out;
  std::size_t i = 0;
  for (std::size_t j = 0; j < m; ++j) {
    // Skip stored characters the operator removed before this one.
    while (i < n && was[i].shown != now[j] && len[i + 1][j] >= len[i][j + 1]) ++i;
    if (i < n && was[i].shown == now[j] && len[i][j] == len[i + 1][j + 1] + 1) {
      out.append(was[i].bytes);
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
  }
  return out;
}

}  // namespace text
