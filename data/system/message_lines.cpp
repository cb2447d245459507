/*
 * Breaks message text into display lines. wrapMessageLines turns CR LF and lone CR into LF.
 * wrapOne then fills each line greedily with whole characters, summing their advances and moving
 * the cut for punctuation and Latin runs. charactersOf keeps surrogate pairs together, joined
 * trims trailing blanks, and widestLatinRun measures with the same character split.
 */
#include "data/system/message_lines.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

namespace {

bool isClosing(const QString& c) {
  // Only a single UTF-16 unit can match, so a surrogate pair never counts as a mark.
  static const QString marks = QStringLiteral(",.;:?!)]}%，。、；：？！）］｝〕】」』》〉”’…");
  return c.size() == 1 && marks.contains(c);
}

bool isOpening(const QString& c) {
  static const QString marks = QStringLiteral("([{（［｛〔【「『《〈“‘");
  return c.size() == 1 && marks.contains(c);
}

bool isBlank(const QString& c) { return c == QStringLiteral(" "); }

// A character of a Latin run: printable ASCII, not a blank.
bool isLatin(const QString& c) { return c.size() == 1 && c.at(0).unicode() > 32 && c.at(0).unicode() < 127; }

// The characters of a line, a surrogate pair kept together.
std::vector<QString> charactersOf(const QString& line) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
      out.push_back(line.mid(i, 2));
      ++i;
    } else {
      out.push_back(QString(line.at(i)));
    }
  }
  return out;
}

QString joined(const std::vector<QString>& chars, std::size_t from, std::size_t to) {
  QString s;
  for (std::size_t i = from; i < to; ++i) s += chars[i];
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

void wrapOne(const QString& line, const QFontMetrics& fm, int width, int hang, QStringList& out) {
  const std::vector<QString> ch = charactersOf(line);
  const std::size_t n = ch.size();
  std::vector<int> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = fm.horizontalAdvance(ch[i]);
  // An empty source line still yields one empty line, so blank lines of the text survive.
  if (n == 0) {
    out << QString();
    return;
  }
  std::size_t start = 0;
  while (start < n) {
    int sum = 0;
    std::size_t end = start;
    while (end < n && sum + w[end] <= width) sum += w[end++];
    // Everything left fits, so this is the last piece of the source line.
    if (end == n) {
      out << joined(ch, start, n);
      break;
    }
    // end is the first character that does not fit, and the cut defaults to it.
    std::size_t cut = end;
    if (cut == start) {
      cut = start + 1;  // a character wider than the line stands alone
    } else if (isClosing(ch[cut]) && sum + w[cut] <= width + hang) {
      cut = cut + 1;  // the mark stays with its line, reaching beside it
    } else {
      // Step back over closing marks and over characters that follow an opening mark. This sends a
      // closing mark down with the character before it. If the walk reaches start, the plain cut
      // stays.
      std::size_t k = cut;
      while (k > start && (isClosing(ch[k]) || isOpening(ch[k - 1]))) --k;
      if (k > start) cut = k;
      // Inside a Latin run the line breaks after its last blank, so "open A:PACK.ZIP" that does
      // not fit moves "A:PACK.ZIP" down whole. With no blank on the line, the run is cut where it
      // stood.
      if (isLatin(ch[cut - 1]) && isLatin(ch[cut])) {
        std::size_t blank = cut;
        while (blank > start && !isBlank(ch[blank - 1])) --blank;
        if (blank > start) cut = blank;
      }
    }
    out << joined(ch, start, cut);
    start = cut;
    while (start < n && isBlank(ch[start])) ++start;  // a soft break swallows the blanks
  }
}

}  // namespace

QStringList wrapMessageLines(const QString& text, const QFontMetrics& metrics, int width, int hang) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  for (const QString& line : t.split(QLatin1Char('\n'))) wrapOne(line, metrics, width, hang, out);
  return out;
}

int widestLatinRun(const QString& text, const QFontMetrics& metrics) {
  int widest = 0, run = 0;
  for (const QString& c : charactersOf(text)) {
    // Any non-Latin character, a blank included, resets the running width to 0.
    run = isLatin(c) ? run + metrics.horizontalAdvance(c) : 0;
    widest = std::max(widest, run);
  }
  return widest;
}
