/*
 * Holds the caret as a line index and byte offset into a TQZ_EDITINFO's line slots and carries out
 * each editing key against it, rewrapping the touched lines and recomputing the pixel caret
 * through SetCursorPos after every change. Double-byte characters are stepped over forward by
 * their lead byte and found backward by searching boundaries from the line start. Typed pairs
 * arrive one byte at a time: leadPending marks a half-entered pair and dropTrail_ swallows the
 * trail of a refused lead. Up and down work on wrapped segments, using caretX as the column; moves
 * past the text's edges return ToParent messages and change nothing.
 */
#include "tables/control/qz_edit_core.h"

#include "platform/text/gb2312.h"

#include <algorithm>

namespace {
bool lead(unsigned char c) { return text::isDoubleByte(c); }
unsigned char byteAt(const std::string& s, std::int32_t k) { return static_cast<unsigned char>(s[static_cast<std::size_t>(k)]); }
// Start of the character that ends at `pos` (a character boundary above 0).
// Found by walking the line from its start: the byte before the caret alone
// cannot tell, since a GBK pair's second byte may be below 129 or a lead
// byte's value.
std::int32_t charStartBefore(const std::string& s, std::int32_t pos) {
  // Looks up the character holding the byte just before the caret; e.g. for "a" followed by a
  // two-byte pair with the caret at 3, the byte at 2 belongs to the pair starting at 1, so 1 is
  // returned.
  return static_cast<std::int32_t>(text::boundaryAtOrBefore(s, static_cast<std::size_t>(pos - 1)));
}
}  // namespace

void QZEditCore::load(const LayoutRect& client, std::uint8_t flags, std::string_view text,
                      const ui::FontSpec& font, const ui::TextMetrics* metrics) {
  // Caret and pending-pair state are reset and the previous layout is replaced outright.
  init();
  info = std::make_unique<TQZ_EDITINFO>();
  // InitInfo sets centred defaults; the cell's own flags overwrite them on the next line.
  info->InitInfo(nullptr, client);
  info->flags = flags;
  // Empty text skips SetText, leaving the single empty line Clear made.
  if (!text.empty()) info->SetText(text);
  // Must follow SetText: SetFont measures the widths and then wraps every line, which is what
  // gives the loaded text its segments.
  info->SetFont(font, metrics);
  SetCursorPos();
}

int QZEditCore::init() {
  line = 0;
  caretPos = 0;
  leadPending = 0;
  dropTrail_ = false;
  return 1;
}

void QZEditCore::SetCursorPos() {
  if (!info) return;
  info->CaretPoint(line, caretPos, &caretX, &caretY);
}

bool QZEditCore::isEmpty() const { return !info || (info->count == 1 && info->lines[0].empty()); }

std::string QZEditCore::GetText() const { return info ? info->GetText() : std::string(); }

void QZEditCore::resize(const LayoutRect& client) {
  if (!info) return;
  // Wrapping changes with the width, so the caret goes back to the start rather than keep an
  // offset into stale segments.
  init();
  info->SetCanvasRect(info->canvas, client);
  info->WrapAll();
  SetCursorPos();
}

void QZEditCore::hitTest(int x, int y) {
  if (!info) return;
  // Seeded with the current caret because HitTest writes nothing for a zero line height or a point
  // below every line; the caret then stays put.
  int l = line, b = caretPos;
  info->HitTest(x, y, &l, &b);
  line = l;
  caretPos = b;
  leadPending = 0;
  dropTrail_ = false;
  SetCursorPos();
}

QZEditResult QZEditCore::insertChar(unsigned char ch) {
  if (!info) return {};
  // Only reached after a lead byte was refused for room: the very next byte is its trail and is
  // discarded with it.
  if (leadPending == 0 && dropTrail_) {
    // The trail byte of a lead byte that did not fit.
    dropTrail_ = false;
    return {};
  }
  std::string& s = cur();
  // A lead-range byte that completes an open pair is a trail and needs one byte of room; e.g. with
  // 254 bytes in the line a new lead byte needs 256 and is refused, and its trail is then dropped.
  const bool isLead = lead(ch) && leadPending == 0;
  const std::size_t room = isLead ? 2 : 1;
  if (s.size() + room > TQZ_EDITINFO::maxLineBytes) {
    if (isLead) dropTrail_ = true;
    return {};
  }
  s.insert(static_cast<std::size_t>(caretPos), 1, static_cast<char>(ch));
  ++caretPos;
  // A lead-range byte toggles leadPending, so the first of a pair opens it and the second closes
  // it.
  if (lead(ch)) leadPending = leadPending ? 0 : 1;
  // While a pair is half entered the line is neither rewrapped nor the caret moved, so wrapping
  // never sees a split pair.
  if (leadPending) return {};
  info->WrapLine(line);
  SetCursorPos();
  return {QZEditResult::Changed};
}

QZEditResult QZEditCore::OnKeyEnter() {
  if (!info) return {};
  if (info->count >= TQZ_EDITINFO::maxLines) return {QZEditResult::TooManyLines};
  // Needs count below maxLines, checked above, so slot count exists; lines from line + 1 on move
  // down one slot to free slot line + 1.
  for (int i = info->count; i > line + 1; --i) {
    info->lines[static_cast<std::size_t>(i)] = std::move(info->lines[static_cast<std::size_t>(i - 1)]);
    info->wraps[static_cast<std::size_t>(i)] = std::move(info->wraps[static_cast<std::size_t>(i - 1)]);
  }
  std::string& s = cur();
  // The bytes after the caret become the new line; its stale wrap list is dropped before both
  // lines are rewrapped.
  info->lines[static_cast<std::size_t>(line + 1)] = s.substr(static_cast<std::size_t>(caretPos));
  info->wraps[static_cast<std::size_t>(line + 1)].reset();
  s.resize(static_cast<std::size_t>(caretPos));
  ++info->count;
  info->WrapLine(line);
  ++line;
  caretPos = 0;
  leadPending = 0;
  info->WrapLine(line);
  SetCursorPos();
  return {QZEditResult::Changed};
}

QZEditResult QZEditCore::replaceText(std::string_view text) {
  if (!info) return {};
  // Checked before anything changes, so a refused paste leaves the old text and caret untouched.
  switch (TQZ_EDITINFO::Fit(text)) {
    case TQZ_EDITINFO::TextFit::tooManyLines: return {QZEditResult::TooManyLines};
    case TQZ_EDITINFO::TextFit::lineTooLong: return {QZEditResult::Refused};
    case TQZ_EDITINFO::TextFit::fits: break;
  }
  info->SetText(text);
  // SetText does not wrap, so every line is wrapped here before the caret is placed.
  info->WrapAll();
  line = std::min(line, info->count - 1);
  const std::string& s = cur();
  caretPos = static_cast<std::int32_t>(
      text::boundaryAtOrBefore(s, std::min<std::size_t>(static_cast<std::size_t>(caretPos), s.size())));
  leadPending = 0;
  dropTrail_ = false;
  SetCursorPos();
  return {QZEditResult::Changed};
}

bool QZEditCore::joinWithNext(int i) {
  auto& a = info->lines[static_cast<std::size_t>(i)];
  auto& b = info->lines[static_cast<std::size_t>(i + 1)];
  // E.g. 200 + 60 bytes would make 260, beyond a slot, so nothing changes and false is returned.
  if (a.size() + b.size() > TQZ_EDITINFO::maxLineBytes) return false;
  a += b;
  // Later lines move up with their wrap lists, so only the joined line needs wrapping again.
  for (int k = i + 1; k + 1 < info->count; ++k) {
    info->lines[static_cast<std::size_t>(k)] = std::move(info->lines[static_cast<std::size_t>(k + 1)]);
    info->wraps[static_cast<std::size_t>(k)] = std::move(info->wraps[static_cast<std::size_t>(k + 1)]);
  }
  // The freed last slot is emptied so it holds nothing stale for a later Enter or SetText.
  info->lines[static_cast<std::size_t>(info->count - 1)].clear();
  info->wraps[static_cast<std::size_t>(info->count - 1)].reset();
  --info->count;
  info->WrapLine(i);
  return true;
}

QZEditResult QZEditCore::deleteChar() {
  if (!info) return {};
  std::string& s = cur();
  // At the line's end Delete joins the next line onto this one; at the last line's end it does
  // nothing.
  if (caretPos >= static_cast<std::int32_t>(s.size())) {
    if (line + 1 >= info->count) return {};
    if (!joinWithNext(line)) return {QZEditResult::Refused};
  } else {
    // A lead byte with a byte after it deletes the pair; a lone lead byte at the line's end
    // deletes one byte.
    const std::size_t n = lead(byteAt(s, caretPos)) && caretPos + 1 < static_cast<std::int32_t>(s.size()) ? 2 : 1;
    s.erase(static_cast<std::size_t>(caretPos), n);
    info->WrapLine(line);
  }
  SetCursorPos();
  return {QZEditResult::Changed};
}

QZEditResult QZEditCore::backChar() {
  if (!info) return {};
  if (caretPos > 0) {
    std::string& s = cur();
    const std::int32_t n = caretPos - charStartBefore(s, caretPos);
    s.erase(static_cast<std::size_t>(caretPos - n), static_cast<std::size_t>(n));
    caretPos -= n;
    info->WrapLine(line);
  } else {
    if (line == 0) return {};
    // The previous line's length is taken before the join, since that is where the caret lands in
    // the joined line.
    const std::int32_t end = static_cast<std::int32_t>(info->lines[static_cast<std::size_t>(line - 1)].size());
    if (!joinWithNext(line - 1)) return {QZEditResult::Refused};
    --line;
    caretPos = end;
  }
  SetCursorPos();
  return {QZEditResult::Changed};
}

QZEditResult QZEditCore::OnKeyLeft() {
  if (!info) return {};
  if (caretPos > 0) {
    caretPos = charStartBefore(cur(), caretPos);
  } else {
    // Already at the first line's start: the layout control gets the move instead.
    if (line == 0) return {QZEditResult::ToParent, qzMoveLeft};
    --line;
    caretPos = static_cast<std::int32_t>(cur().size());
  }
  SetCursorPos();
  return {QZEditResult::CaretMoved};
}

QZEditResult QZEditCore::OnKeyRight() {
  if (!info) return {};
  const std::string& s = cur();
  if (caretPos < static_cast<std::int32_t>(s.size())) {
    // Steps over a whole pair from its lead byte, or one byte for a lone lead at the end.
    caretPos += lead(byteAt(s, caretPos)) && caretPos + 1 < static_cast<std::int32_t>(s.size()) ? 2 : 1;
  } else {
    if (line + 1 >= info->count) return {QZEditResult::ToParent, qzMoveRight};
    ++line;
    caretPos = 0;
  }
  SetCursorPos();
  return {QZEditResult::CaretMoved};
}

int QZEditCore::caretSegment() const {
  // The first segment whose end lies past the caret; a caret at the line's end passes none, so the
  // last segment is taken.
  const auto& segs = info->segments(line);
  if (segs.empty()) return -1;
  for (std::size_t j = 0; j < segs.size(); ++j)
    if (segs[j].start + segs[j].count > caretPos) return static_cast<int>(j);
  return static_cast<int>(segs.size()) - 1;
}

// Uses caretX from the last SetCursorPos as the target column, so it must run before the caret is
// recomputed.
void QZEditCore::caretIntoSegment(int target, int seg) {
  line = target;
  const auto& segs = info->segments(target);
  if (seg < 0 || segs.empty()) {
    caretPos = 0;
    return;
  }
  const wrapSegment& s = segs[static_cast<std::size_t>(seg)];
  const std::string& text = info->lines[static_cast<std::size_t>(target)];
  const int w = TQZ_EDITINFO::segmentWidth(s);
  const LayoutRect& r = info->rect;
  int x;
  // The segment's start x by alignment: right-aligned against the rect's right, centred within it,
  // otherwise at its left.
  switch (horizontalAlignment(info->flags)) {
    case alignRight: x = r.right - w; break;
    case alignCentre: x = r.left + (r.right - r.left - w) / 2; break;
    default: x = r.left; break;
  }
  // The first character whose right edge passes the caret's x, else the
  // segment's last character.
  std::int32_t pos = s.start, last = s.start;
  bool found = false;
  // E.g. from x 0 with characters 8 pixels wide and caretX 25, right edges are 8, 16, 24, 32: the
  // fourth character, at byte 3, is the first past 25 and the caret goes before it.
  for (std::int32_t k = 0; k < s.count;) {
    const std::int32_t at = s.start + k;
    const std::int32_t n = lead(byteAt(text, at)) && at + 1 < static_cast<std::int32_t>(text.size()) ? 2 : 1;
    for (std::int32_t q = 0; q < n && k + q < s.count; ++q) x += s.advances[static_cast<std::size_t>(k + q)];
    last = at;
    if (x > caretX) {
      pos = at;
      found = true;
      break;
    }
    k += n;
  }
  // Past every character the caret goes before the segment's last character, which keeps it on
  // this visual line.
  caretPos = found ? pos : last;
  if (!text::isBoundary(text, static_cast<std::size_t>(caretPos)))
    caretPos = static_cast<std::int32_t>(text::boundaryAtOrBefore(text, static_cast<std::size_t>(caretPos)));
  // Snapping back to a boundary may land in the previous segment, so the caret is held at this
  // segment's start.
  if (caretPos < s.start) caretPos = s.start;
}

QZEditResult QZEditCore::OnKeyUp() {
  if (!info) return {};
  const int seg = caretSegment();
  if (seg > 0) {
    caretIntoSegment(line, seg - 1);
  } else {
    // Above the first visual line of the first line the move goes to the layout control.
    if (line == 0) return {QZEditResult::ToParent, qzMoveUp};
    const auto& prev = info->segments(line - 1);
    // The previous line's last segment, or caret 0 when that line has no segments.
    caretIntoSegment(line - 1, static_cast<int>(prev.size()) - 1);
  }
  SetCursorPos();
  return {QZEditResult::CaretMoved};
}

QZEditResult QZEditCore::OnKeyDown() {
  if (!info) return {};
  const int seg = caretSegment();
  const int n = static_cast<int>(info->segments(line).size());
  // A line without segments gives -1, which always moves on to the next line.
  if (seg >= 0 && seg + 1 < n) {
    caretIntoSegment(line, seg + 1);
  } else {
    if (line + 1 >= info->count) return {QZEditResult::ToParent, qzMoveDown};
    // The next line's first segment, or byte 0 when it has no segments.
    caretIntoSegment(line + 1, info->segments(line + 1).empty() ? -1 : 0);
  }
  SetCursorPos();
  return {QZEditResult::CaretMoved};
}
