/*
 * Turns the editor's state into the text to store: the original when nothing was changed, none
 * when the editor is empty, else the editor's text with unpaired lead bytes dropped.
 */
#include "tables/control/edited_text.h"

#include "platform/text/gb2312.h"

std::string withoutBrokenPairs(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!text::isDoubleByte(b)) {
      out += s[i];
      continue;
    }
    // A lead byte at the end, or one before a byte that cannot be a trail, is dropped, and the
    // byte after it is then read on its own.
    if (i + 1 < s.size() && text::isSecondByte(static_cast<unsigned char>(s[i + 1]))) {
      out += s[i];
      out += s[++i];
    }
  }
  return out;
}

std::string editedText(const QZEditCore& editor, std::string_view original, std::string_view asLoaded) {
  if (!editor.hasInfo()) return std::string(original);
  const std::string now = editor.GetText();
  if (now == asLoaded) return std::string(original);
  if (editor.isEmpty()) return {};
  return withoutBrokenPairs(now);
}
