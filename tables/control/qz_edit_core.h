#pragma once
// What the in-cell editor decides, without its window: the text layout it
// edits, the caret (line, byte offset, client point) and the editing keys,
// byte-exact and never inside a double-byte pair. Each operation says what
// the window has to do next (redraw, move its caret, hand the move to the
// layout control, show a message).
#include "tables/control/qz_edit_info.h"

#include <cstdint>
#include <memory>

// Messages the editor sends to the layout control when the caret would leave
// the text.
enum QZEditMessage : int {
  qzMoveUp = 2026,
  qzMoveDown = 2027,
  qzMoveLeft = 2028,
  qzMoveRight = 2029,
};

struct QZEditResult {
  enum Kind {
    Nothing,       // nothing changed
    Changed,       // the text changed: redraw, then place the caret
    CaretMoved,    // only the caret moved
    ToParent,      // the move leaves the text: `message` goes to the layout control
    TooManyLines,  // a 51st line was refused: show "行数太多"
    Refused,       // a join would make a line longer than 255 bytes
  };
  Kind kind = Nothing;
  int message = 0;
};

class QZEditCore {
 public:
  // A fresh layout for the rectangle, bound to no canvas: flags, text and
  // font as a cell gives them; caret at line 0 byte 0.
  void load(const LayoutRect& client, std::uint8_t flags, std::string_view text,
            const ui::FontSpec& font, const ui::TextMetrics* metrics = nullptr);
  bool hasInfo() const { return info != nullptr; }

  // Caret to line 0 byte 0, no pending lead byte.
  int init();
  // caretX, caretY from (line, caretPos).
  void SetCursorPos();
  // True when the text is one empty line.
  bool isEmpty() const;
  // The text, lines joined by CR LF.
  std::string GetText() const;
  // A new client rectangle: caret to the start, everything wrapped again.
  void resize(const LayoutRect& client);
  // The caret under a client point.
  void hitTest(int x, int y);

  // One byte typed. A lead byte is taken only when its trail byte fits too
  // (two bytes of room); the trail of a refused lead byte is refused with it.
  // Changed when the text changed and can be drawn, Nothing while a lead
  // byte waits for its trail byte or when the byte was refused.
  QZEditResult insertChar(unsigned char ch);
  QZEditResult OnKeyEnter();
  // Replaces the whole text (a paste), refused whole as typing refuses what
  // does not fit: TooManyLines beyond 50 lines, Refused for a line longer
  // than 255 bytes. The caret stays where it was, as far as the new text
  // reaches.
  QZEditResult replaceText(std::string_view text);
  QZEditResult deleteChar();
  QZEditResult backChar();
  QZEditResult OnKeyLeft();
  QZEditResult OnKeyRight();
  QZEditResult OnKeyUp();
  QZEditResult OnKeyDown();

  std::unique_ptr<TQZ_EDITINFO> info;
  std::int32_t line = 0;
  std::int32_t caretPos = 0;
  std::int32_t leadPending = 0;
  std::int32_t caretX = 0, caretY = 0;

 private:
  std::string& cur() { return info->lines[static_cast<std::size_t>(line)]; }
  // Joins line i + 1 onto line i and moves the following lines up; false
  // (nothing changed) when the joined line would not fit its slot.
  bool joinWithNext(int i);
  // Segment index of the caret in its line (the last one at the line's end),
  // -1 when the line has no segments.
  int caretSegment() const;
  // The caret into segment `seg` of line `target`, nearest to caretX.
  void caretIntoSegment(int target, int seg);
  bool dropTrail_ = false;
};
