#pragma once
// TInplaceEdit: the one-line editor a grid places over its current cell. The
// grid decides when it shows and where; the grid's descendant supplies the
// text (GetEditText), takes it back (SetEditText) and vetoes keys and typing
// (GridAcceptsKey, CanEditAcceptKey, EditorMayModify).
//
// Texts are GB2312 byte strings on the grid's side; the editor holds Qt text
// and every character that enters it (typed, composed by an input method,
// pasted) must have a GB2312 form and fit MaxLength bytes. Characters of the
// cell's stored text that GB2312 lacks (written on a GBK code page) stay and
// keep their bytes.
//
// A text that comes in whole (an input method's, a paste by a key or by the
// middle button) is one line (platform/ui/one_line.h) and goes through the
// same filters as its characters typed one after the other: the grid's
// KeyPress and CanEditAcceptKey judge each in turn, as if the ones before it
// were in the editor already. A refused character refuses the whole text,
// told once as a typed key's refusal is.
#include <QLineEdit>
#include <QRect>
#include <cstdint>
#include <optional>
#include <string>

class TQZ_CustomGrid;

class TInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TInplaceEdit(TQZ_CustomGrid* owner);

  // The owning grid, set by AttachGrid right after creation.
  TQZ_CustomGrid* Grid = nullptr;
  // Time (ms) of the last left-button press on the grid; 0 after use. A
  // press on the editor soon after counts as a double click.
  qint64 ClickTime = 0;
  // The cell's edit mask as the grid gives it (kept for descendants).
  std::string EditMask;
  // Limit in GB2312 bytes: 0 no limit, -1 the text may not be changed.
  int32_t MaxLength = 0;
  // The bytes the cell's text was loaded (or last stored) from, and that
  // text as the editor showed it. A stored text may hold characters GB2312
  // lacks (written on a GBK code page): they keep their bytes while the
  // operator changes the text around them.
  std::string StoredBytes;
  QString StoredText;
  // The last load kept the text typed into the same cell.
  bool KeptTypedText = false;
  // While a text that comes in whole is judged: the bytes of it accepted so
  // far, which go in before the character being judged. Empty otherwise.
  std::string PendingBytes;

  // The editor's text (or another text of it) as bytes: the characters that
  // came from StoredBytes keep their bytes, the others are encoded as
  // GB2312. nullopt when a character is neither; badChar receives it.
  std::optional<std::string> Bytes(QString* badChar = nullptr) const { return BytesOf(text(), badChar); }
  std::optional<std::string> BytesOf(const QString& s, QString* badChar = nullptr) const;
  // True while the editor shows the text it was loaded with (unchanged, or
  // changed and put back).
  bool ShowsStored() const { return text() == StoredText; }
  // The editor's text is now what the cell holds.
  void KeepAsStored(std::string bytes);

  void AttachGrid(TQZ_CustomGrid* grid);
  // Whether the text may be changed: the grid's EditorMayModify().
  virtual bool MayModify() const;
  // Places the text for a 16-pixel line in the vertical middle of the editor,
  // 2 pixels in from the left.
  virtual void FitTextRect();
  // Loads the current cell's text, mask and limit from the grid.
  virtual void LoadCellText();

  // Caret to the end of the text, nothing selected.
  void DropSelection();
  // Repaints the editor and the part of the grid under it.
  void RepaintBoth();
  // Hides the editor; when it had the focus the grid takes it.
  void HideWindow();
  // Shows the editor on a client rectangle of the grid (an empty rectangle
  // hides it); when the grid has the focus the editor takes it.
  void PlaceAt(const QRect& r, bool redraw);
  void MoveTo(const QRect& r) { PlaceAt(r, true); }
  void FollowCell(const QRect& r) { PlaceAt(r, false); }

  // Text typed on the grid that opened the editor: it goes through the same
  // character filters as a key typed into the editor.
  void TypeText(const QString& text);

 protected:
  // Key handling before the edit's own: hands navigation keys to the grid
  // (the key becomes 0) and drops changes the grid forbids.
  virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
  // Character filter; false when the character is dropped. chars holds the
  // GB2312 bytes of one typed character (or one control code).
  virtual bool KeyPress(std::string& chars);
  virtual void DblClick();

  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void customEvent(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // Sends a key the grid has had on to the widgets around the grid, up to
  // the window.
  void PassOnAroundGrid(const QKeyEvent& e);
  bool loading_ = false;  // the text changes while a cell is loaded are not edits
  bool Insertable(const QString& text, std::string& chars);
};
