/*
 * Stores up to maxLines lines of byte text in fixed slots, each with an optional list of wrap
 * segments, and works out from per-byte widths how lines wrap, where they are drawn, where the
 * caret for a line and byte sits and which line and byte lies under a point. WrapLine alone builds
 * segments and their per-byte advances; Draw, CaretPoint and HitTest all walk those advances, so
 * any text change must be followed by WrapLine or WrapAll before they are used. Widths come from
 * MeasureChars through SetFont, and Draw needs a borrowed painter set in canvas.
 */
#include "tables/control/qz_edit_info.h"

#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/qt_text_metrics.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Bytes of the character at k: 2 for a lead byte followed by another byte,
// else 1 (a lone lead byte at the end of a line counts as one byte).
std::size_t charBytes(std::string_view s, std::size_t k) { return text::charBytes(s, k); }

// Returned by reference for lines out of range or never wrapped, so it needs static lifetime.
const std::vector<wrapSegment> noSegments;

// Calls take(line) for each line of the text, split at CR LF or a lone CR,
// while it returns true.
template <typename Take>
void splitLines(std::string_view t, Take take) {
  // E.g. "a\r\nb\rc" gives "a", "b", "c"; "a\r\n" gives "a" and a final empty line; empty text
  // gives one empty line, so take always runs at least once.
  std::size_t from = 0;
  for (;;) {
    const std::size_t cr = t.find('\r', from);
    if (!take(t.substr(from, cr == std::string_view::npos ? std::string_view::npos : cr - from))) return;
    if (cr == std::string_view::npos) return;
    from = cr + 1;
    // Only an LF right after a CR is skipped; a lone LF is not a separator and stays in the line.
    if (from < t.size() && t[from] == '\n') ++from;
  }
}

}  // namespace

std::uint8_t horizontalAlignment(std::uint8_t flags) {
  // The first set bit in the order left, right, centre, spread wins, so flags with both left and
  // centre count as left; 0 when none is set.
  for (std::uint8_t f : {std::uint8_t{alignLeft}, std::uint8_t{alignRight},
                         std::uint8_t{alignCentre}, std::uint8_t{alignSpread}})
    if (flags & f) return f;
  return 0;
}

int TQZ_EDITINFO::InitInfo(QPainter* c, const LayoutRect& r) {
  Clear();
  canvas = c;
  rect = r;
  charSpacing = 0;
  lineGap = 0;
  // One pixel of margin on every side, used by inner() and by the wrap width.
  margin = 1;
  flags = alignCentre | alignVCentre;
  return 1;
}

void TQZ_EDITINFO::SetCanvasRect(QPainter* c, const LayoutRect& r) {
  canvas = c;
  rect = r;
}

void TQZ_EDITINFO::SetSize(const LayoutRect& r) {
  // The rectangle is moved to the origin, keeping its size, and everything is wrapped again.
  rect = {0, 0, r.right - r.left, r.bottom - r.top};
  WrapAll();
}

void TQZ_EDITINFO::SetText(std::string_view t) {
  // Only slots in use are cleared; higher ones are already empty.
  for (int i = 0; i < count; ++i) {
    lines[static_cast<std::size_t>(i)].clear();
    wraps[static_cast<std::size_t>(i)].reset();
  }
  count = 0;
  splitLines(t, [this](std::string_view piece) {
    // A slot holds 255 bytes: a longer line is cut, never inside a pair.
    lines[static_cast<std::size_t>(count++)] = text::cut(piece, maxLineBytes);
    // Stops after maxLines lines; any further lines of the text are dropped.
    return count < maxLines;
  });
  if (count == 0) count = 1;
}

TQZ_EDITINFO::TextFit TQZ_EDITINFO::Fit(std::string_view t) {
  int n = 0;
  TextFit fit = TextFit::fits;
  splitLines(t, [&](std::string_view piece) {
    // Stops at the first problem found, so a text with both too many lines and a long line reports
    // whichever it meets first.
    if (++n > maxLines) fit = TextFit::tooManyLines;
    else if (piece.size() > maxLineBytes) fit = TextFit::lineTooLong;
    return fit == TextFit::fits;
  });
  return fit;
}

std::string TQZ_EDITINFO::GetText() const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // The inverse of SetText for text without lone CRs or overlong lines.
    if (i > 0) out += "\r\n";
    out += lines[static_cast<std::size_t>(i)];
  }
  return out;
}

void TQZ_EDITINFO::SetFont(const ui::FontSpec& f, const ui::TextMetrics* metrics) {
  font = f;
  fontHeight = f.pixelHeight;
  if (metrics) {
    MeasureChars(*metrics);
  } else {
    // Without given metrics the real Qt font metrics for the spec are used.
    ui::QtTextMetrics real(ui::makeFont(f));
    MeasureChars(real);
  }
  // Widths changed, so every line is wrapped again.
  WrapAll();
}

int TQZ_EDITINFO::MeasureChars(const ui::TextMetrics& metrics) {
  // A font reporting no ascent leaves the old widths in place and returns 0.
  if (metrics.ascent() <= 0) return 0;
  for (int b = 0; b < 256; ++b) widths[static_cast<std::size_t>(b)] = metrics.byteWidth(static_cast<unsigned char>(b));
  return 1;
}

std::int32_t TQZ_EDITINFO::SegmentWidth(std::string_view bytes, std::size_t n) const {
  // Spread alignment hands out the spare room itself, so the fixed spacing is not added.
  const std::int32_t spacing = (horizontalAlignment(flags) == alignSpread) ? 0 : charSpacing;
  std::int32_t w = 0;
  n = std::min(n, bytes.size());
  for (std::size_t k = 0; k < n;) {
    // The second byte of a pair measures as its lead byte.
    const std::int32_t each = widths[static_cast<unsigned char>(bytes[k])] + spacing;
    const std::size_t len = std::min(charBytes(bytes, k), n - k);
    w += each * static_cast<std::int32_t>(len);
    k += len;
  }
  return w;
}

std::int32_t TQZ_EDITINFO::CharCount(std::string_view bytes, std::size_t n) const {
  n = std::min(n, bytes.size());
  std::int32_t c = 0;
  for (std::size_t k = 0; k < n; k += charBytes(bytes, k)) ++c;
  return c;
}

void TQZ_EDITINFO::WrapLine(int i) {
  // Out-of-range lines are ignored rather than touched.
  if (i < 0 || i >= maxLines) return;
  auto& list = wraps[static_cast<std::size_t>(i)];
  // The list is created on first use; an empty line ends with an empty list, which segments()
  // reports like an unwrapped one.
  if (!list) list.emplace();
  list->clear();
  const std::string& s = lines[static_cast<std::size_t>(i)];
  if (s.empty()) return;

  const bool spread = horizontalAlignment(flags) == alignSpread;
  const std::int32_t spacing = spread ? 0 : charSpacing;
  // E.g. a rect 98 wide with margin 1 leaves 96 pixels per visual line.
  const std::int32_t avail = (rect.right - rect.left) - 2 * margin;

  auto addSegment = [&](std::size_t start, std::size_t end) {
    wrapSegment seg;
    seg.start = static_cast<std::int32_t>(start);
    seg.count = static_cast<std::int32_t>(end - start);
    for (std::size_t k = start; k < end;) {
      const unsigned char b = static_cast<unsigned char>(s[k]);
      // A pair's first byte gets the bare width and its second the spacing plus width, so the
      // pair's single spacing falls after it.
      if (charBytes(s, k) == 2) {
        seg.advances.push_back(widths[b]);
        seg.advances.push_back(spacing + widths[b]);
        k += 2;
      } else {
        seg.advances.push_back(spacing + widths[b]);
        ++k;
      }
    }
    const std::string_view bytes(s.data() + start, end - start);
    const std::int32_t chars = CharCount(bytes, bytes.size());
    // E.g. 96 available, 80 used and 5 characters: spare 16, g 4, r 0; with 7 characters g is 2
    // and r 4, so characters ending at byte index 0 to 3 get 3 more.
    if (spread && seg.count > 1 && chars > 1) {
      const std::int32_t spare = avail - SegmentWidth(bytes, bytes.size());
      const std::int32_t g = spare / (chars - 1);
      const std::int32_t r = spare % (chars - 1);
      // Every character (a double-byte one at its trail byte) gets g more,
      // and those at byte index below r one pixel more.
      for (std::size_t k = 0; k < bytes.size();) {
        const std::size_t n = charBytes(bytes, k);
        const std::size_t at = k + n - 1;
        seg.advances[at] += g + (static_cast<std::int32_t>(at) < r ? 1 : 0);
        k += n;
      }
    }
    list->push_back(std::move(seg));
  };

  std::size_t segStart = 0;
  std::int32_t w = 0;
  std::size_t k = 0;
  while (k < s.size()) {
    const std::size_t n = charBytes(s, k);
    const unsigned char b = static_cast<unsigned char>(s[k]);
    // Charged exactly as addSegment's advances are, so the segment's width matches what is
    // measured here.
    w += n == 2 ? spacing + 2 * widths[b] : spacing + widths[b];
    // The overflowing character is not consumed: it closes the segment and, with w reset, is
    // measured again as the next segment's first.
    if (w > avail) {
      // A character wider than the whole width ends the line's layout: what
      // follows it is not drawn.
      if (k == segStart) return;
      addSegment(segStart, k);
      segStart = k;
      w = 0;
      continue;
    }
    k += n;
  }
  addSegment(segStart, s.size());
}

void TQZ_EDITINFO::WrapAll() {
  for (int i = 0; i < count; ++i) WrapLine(i);
}

void TQZ_EDITINFO::Clear() {
  // All slots are emptied, and the single empty line that remains is the minimum count.
  for (auto& w : wraps) w.reset();
  for (auto& l : lines) l.clear();
  count = 1;
}

const std::vector<wrapSegment>& TQZ_EDITINFO::segments(int i) const {
  if (i < 0 || i >= maxLines) return noSegments;
  const auto& w = wraps[static_cast<std::size_t>(i)];
  return w ? *w : noSegments;
}

int TQZ_EDITINFO::segmentWidth(const wrapSegment& s) {
  int w = 0;
  // Includes the spread extras WrapLine added, unlike SegmentWidth.
  for (std::int32_t a : s.advances) w += a;
  return w;
}

LayoutRect TQZ_EDITINFO::inner() const {
  return {rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
}

int TQZ_EDITINFO::visualLineCount() const {
  // An empty or unwrappable line still takes one visual line.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const auto& s = segments(i);
    n += s.empty() ? 1 : static_cast<int>(s.size());
  }
  return n;
}

int TQZ_EDITINFO::textTop() const {
  const LayoutRect r = inner();
  const int h = lineHeight() * visualLineCount();
  // E.g. inner top 1, bottom 27 and 15 pixels of text: (27 - 1 + 1 - 15) / 2 gives 7, while
  // caretTextTop gives 6 from the same numbers; they agree when the difference is even.
  if (flags & alignVCentre) return r.top + (r.bottom - r.top + 1 - h) / 2;
  if (flags & alignBottom) return r.bottom + 1 - h;
  // Without a vertical flag the top is the rect's, not the inner top.
  return rect.top;
}

int TQZ_EDITINFO::caretTextTop() const {
  const LayoutRect r = inner();
  const int h = lineHeight() * visualLineCount();
  if (flags & alignVCentre) return r.top + (r.bottom - r.top - h) / 2;
  if (flags & alignBottom) return r.bottom - h;
  return rect.top;
}

int TQZ_EDITINFO::segmentX(int w, int prevX) const {
  const LayoutRect r = inner();
  switch (horizontalAlignment(flags)) {
    case alignLeft:
    case alignSpread: return r.left;
    case alignRight: return r.right + 1 - w;
    case alignCentre: return r.left + (r.right - r.left + 1 - w) / 2;
    // With no alignment bit a segment starts where the previous one did, at 0 for the first.
    default: return prevX;
  }
}

void TQZ_EDITINFO::Draw() const {
  if (!canvas) return;
  const LayoutRect r = inner();
  const QRect clip(r.left, r.top, r.right - r.left, r.bottom - r.top);
  QPainter& p = *canvas;
  p.save();
  // The painter's brush fills the area, or white when it has none; TQZEDIT sets white before
  // calling.
  p.fillRect(clip, p.brush().style() == Qt::NoBrush ? QBrush(Qt::white) : p.brush());
  // Intersected with any clip already set, so Draw never paints outside it.
  p.setClipRect(clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  const QFont qf = ui::makeFont(font);
  p.setFont(qf);
  p.setPen(Qt::black);
  // The mapped faces' character cells are not always exactly the pixel
  // height: the cell is centred on the line's band, so a glyph sits where
  // the line height puts it.
  const QFontMetrics fm(qf);
  // E.g. ascent 14, descent 4 and line height 16: 14 - (18 - 16) / 2 puts the baseline 13 below
  // the line's top.
  const int ascent = fm.ascent() - (fm.ascent() + fm.descent() - lineHeight()) / 2;
  int y = textTop();
  int x = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const auto& segs = segments(i);
    if (segs.empty()) {
      y += lineHeight();
      continue;
    }
    for (const wrapSegment& seg : segs) {
      x = segmentX(segmentWidth(seg), x);
      int cx = x;
      for (std::int32_t k = 0; k < seg.count;) {
        const std::size_t at = static_cast<std::size_t>(seg.start + k);
        const std::size_t n = charBytes(line, at);
        const QString ch = text::decode(std::string_view(line).substr(at, n));
        // Spaces are not drawn but still advance by their width.
        if (ch != QStringLiteral(" ")) p.drawText(QPoint(cx, y + ascent), ch);
        for (std::size_t j = 0; j < n; ++j) cx += seg.advances[static_cast<std::size_t>(k) + j];
        k += static_cast<std::int32_t>(n);
      }
      y += lineHeight();
    }
  }
  p.restore();
}

void TQZ_EDITINFO::CaretPoint(int line, int byte, int* x, int* y) const {
  const LayoutRect r = inner();
  // Lines past the text are clamped to the last one.
  line = std::clamp(line, 0, count - 1);
  int yy = caretTextTop();
  for (int i = 0; i < line; ++i) {
    const auto& s = segments(i);
    // Every line above adds all of its visual lines, one for an empty line.
    yy += lineHeight() * (s.empty() ? 1 : static_cast<int>(s.size()));
  }
  const auto& segs = segments(line);
  int xx;
  if (segs.empty()) {
    const std::uint8_t h = horizontalAlignment(flags);
    // An empty line's caret is in the middle for centre and spread, else at the left, including
    // for right alignment.
    xx = (h == alignCentre || h == alignSpread) ? r.left + (r.right - r.left) / 2 : r.left;
  } else {
    // A byte past every segment, the line's end, is placed on the last segment.
    std::size_t si = segs.size() - 1;
    for (std::size_t j = 0; j < segs.size(); ++j)
      if (segs[j].start + segs[j].count > byte) {
        si = j;
        break;
      }
    const wrapSegment& seg = segs[si];
    yy += static_cast<int>(si) * lineHeight();
    const int w = segmentWidth(seg);
    switch (horizontalAlignment(flags)) {
      case alignRight: xx = r.right - w; break;
      case alignCentre: xx = r.left + (r.right - r.left - w) / 2; break;
      default: xx = r.left; break;
    }
    // The caret's x is the segment start plus the advances of the bytes before it within the
    // segment.
    const int before = std::clamp(byte - seg.start, 0, seg.count);
    for (int k = 0; k < before; ++k) xx += seg.advances[static_cast<std::size_t>(k)];
  }
  // A caret beyond the right edge is pulled two pixels inside it.
  if (xx > r.right) xx = r.right - 2;
  *x = xx;
  *y = yy;
}

void TQZ_EDITINFO::HitTest(int x, int y, int* line, int* byte) const {
  const int h = lineHeight();
  // With no line height nothing is written, leaving the caller's values.
  if (h == 0) return;
  const int v = (y - textTop()) / h;
  int visual = 0;
  int prevX = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& s = lines[static_cast<std::size_t>(i)];
    const auto& segs = segments(i);
    if (segs.empty()) {
      if (visual >= v) {
        *line = i;
        *byte = 0;
        return;
      }
      ++visual;
      continue;
    }
    for (std::size_t j = 0; j < segs.size(); ++j, ++visual) {
      const wrapSegment& seg = segs[j];
      const int sx = segmentX(segmentWidth(seg), prevX);
      prevX = sx;
      // Skipped segments still update prevX, so unaligned segments start where Draw starts them.
      if (visual < v) continue;
      int cx = sx;
      for (std::int32_t k = 0; k < seg.count;) {
        const std::size_t at = static_cast<std::size_t>(seg.start + k);
        const std::int32_t n = static_cast<std::int32_t>(charBytes(s, at));
        int adv = 0;
        for (std::int32_t q = 0; q < n; ++q) adv += seg.advances[static_cast<std::size_t>(k + q)];
        // Both ends are inclusive, so a point exactly on the edge between two characters puts the
        // caret before the left one.
        if (x >= cx && x <= cx + adv) {
          *line = i;
          *byte = seg.start + k;
          return;
        }
        cx += adv;
        k += n;
      }
      // Beside every character: the nearer end of this visual line (the end
      // of a segment that is not the line's last is before its last
      // character, which stays on this visual line).
      *line = i;
      // Left of the segment's first character the caret goes to its start.
      if (x < sx) {
        *byte = seg.start;
      } else if (j + 1 == segs.size()) {
        *byte = seg.start + seg.count;
      } else {
        // The start of the segment's last character, found by walking its characters from the
        // segment start.
        std::int32_t last = seg.start;
        for (std::int32_t k = seg.start; k < seg.start + seg.count;)
          last = k, k += static_cast<std::int32_t>(charBytes(s, static_cast<std::size_t>(k)));
        *byte = last;
      }
      return;
    }
  }
}
