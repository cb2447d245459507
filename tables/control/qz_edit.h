#pragma once
// `TQZEDIT`, the in-cell editor window the layout control lays over the cell
// or box being edited: it owns one text layout (QZEditCore), draws it with a
// caret, edits it byte-exactly with double-byte awareness and hands moves
// beyond the text, and the mouse, to the layout control.
#include "tables/control/qz_edit_core.h"

#include <QWidget>
#include <functional>

// The mouse messages the editor hands to the layout control.
enum QZEditMouse : int {
  qzMouseMove = 0x0200,
  qzMouseDown = 0x0201,
  qzMouseUp = 0x0202,
};

class TQZEDIT : public QWidget {
 public:
  explicit TQZEDIT(QWidget* parent = nullptr);
  ~TQZEDIT() override;

  // Loads a layout cell for editing: caret to the start, a fresh text
  // layout over the client area with the cell's font (its face when the cell
  // names one), alignment and text. The two numbers are not used.
  void SetEditText(const bx& cell, int = 0, int = 0);
  // The editor's font takes the face and height (nothing is measured again).
  void SetFont(const ui::FontSpec& font);
  // A new empty layout for the client area with the given font (the
  // editor's own when none).
  void EditInit(const ui::FontSpec* font = nullptr);
  // Rebinds the layout to the client area.
  void SetCanvas();
  void SetLogicWindow(int, int) {}

  int init() { return core.init(); }
  // Redraws the text and the caret.
  void draw();
  void SetCursorPos();
  bool isEmpty() const { return core.isEmpty(); }
  // The edited text, lines joined by CR LF.
  std::string GetText() const { return core.GetText(); }

  // The editing operations; each redraws or moves the caret as needed and
  // tells the layout control when the caret would leave the text.
  int insertChar(unsigned char ch);
  void OnKeyEnter();
  void OnKeyLeft();
  void OnKeyRight();
  void OnKeyUp();
  void OnKeyDown();
  void deleteChar();
  void backChar();
  // Replaces the whole text with a pasted one, or refuses it whole as
  // typing refuses what does not fit ("行数太多" beyond 50 lines, the beep
  // for a line beyond 255 bytes).
  void replaceText(std::string_view text);

  // The client area as the text layout sees it (inside the border).
  LayoutRect clientRect() const;
  const ui::FontSpec& editorFont() const { return font_; }

  QZEditCore core;
  // The layout control's side: the leave-the-text messages (2026 up, 2027
  // down, 2028 left, 2029 right), focus gained (2024) and lost (2025), and
  // the mouse (0x0201 pressed, 0x0200 moved, with or without a button held,
  // 0x0202 released) at a point in the parent's client coordinates with the
  // buttons held, handed on while the current layout (CurCBETAB) has an
  // active cell.
  std::function<void(int message)> onParentMessage;
  std::function<void(int message, QPoint parentPoint, Qt::MouseButtons held)> onParentMouse;
  std::function<void()> onDoubleClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void inputMethodEvent(QInputMethodEvent*) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void apply(QZEditResult r);
  // Types a Qt text: refused with a message when a character has no GB2312
  // form; otherwise every printable byte goes through insertChar.
  void typeText(const QString& text);
  void forwardMouse(int message, const QMouseEvent& e);

  ui::FontSpec font_{"Fixedsys", 16};
};
