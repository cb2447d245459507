#include "data/grid/inplace_edit.h"

#include "data/grid/edit_refusals.h"
#include "data/grid/key_chars.h"
#include "data/grid/qz_custom_grid.h"
#include "platform/text/gb2312.h"
#include "platform/text/kept_bytes.h"
#include "platform/ui/one_line.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace {

// Admits only text with a GB2312 form, but for the stored characters it
// keeps, that fits the editor's byte limit. A change refused for a
// character (one GB2312 lacks that came in past the key checks, or the mark
// of a stored half character that what is typed after it would join) names
// it, once, after the editor has undone the change.
class GbTextValidator : public QValidator {
 public:
  explicit GbTextValidator(TInplaceEdit* edit) : QValidator(edit), edit_(edit) {
    connect(edit, &QLineEdit::inputRejected, this, [this] {
      if (refused_.isEmpty() || !pending_.isEmpty()) return;
      pending_ = refused_;
      QMetaObject::invokeMethod(
          this,
          [this] {
            const QString character = pending_;
            pending_.clear();
            tellNotGb2312(character);
          },
          Qt::QueuedConnection);
    });
  }
  State validate(QString& input, int&) const override {
    refused_.clear();
    const auto bytes = edit_->BytesOf(input, &refused_);
    // A text beyond the byte limit is refused before it gets here, with
    // the width's message (the grid's key and paste checks).
    const bool fits = bytes && (edit_->MaxLength <= 0 || bytes->size() <= static_cast<std::size_t>(edit_->MaxLength));
    return fits ? Acceptable : Invalid;
  }

 private:
  TInplaceEdit* edit_;
  mutable QString refused_;  // the character the last judgement refused
  QString pending_;          // the character refused, not told yet
};

}  // namespace

TInplaceEdit::TInplaceEdit(TQZ_CustomGrid* owner) : QLineEdit(owner ? owner->viewport() : nullptr) {
  hide();
  setFrame(false);
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled);
  setValidator(new GbTextValidator(this));
  // A paste goes through the filters its characters would go through typed;
  // the grid may change them as it changes typed ones.
  ui::checkPastedLines(this, [this](QString& line) {
    if (!Grid) return true;
    bool ok = false;
    std::string chars;
    Grid->Guarded([&] { ok = Insertable(line, chars); });
    if (ok) line = text::decode(chars);
    return ok;
  });
  // Every change of the text goes to the grid at once.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (Grid && !loading_) Grid->Guarded([this] { Grid->StoreEditorText(); });
  });
}

void TInplaceEdit::AttachGrid(TQZ_CustomGrid* grid) { Grid = grid; }

bool TInplaceEdit::MayModify() const { return Grid ? Grid->EditorMayModify() : true; }

void TInplaceEdit::FitTextRect() {
  // The line edit keeps 2 pixels left and 1 pixel above its text itself.
  const int top = (height() - 16) / 2;
  setTextMargins(0, top - 1, 0, 0);
}

void TInplaceEdit::LoadCellText() {
  // Emptying and refilling the editor for the next cell must not hand an
  // empty text to that cell before its own text is read.
  struct Loading {
    bool& flag;
    ~Loading() { flag = false; }
  } loading{loading_};
  loading_ = true;
  KeptTypedText = Grid && isModified() && Grid->KeepsTypedText();
  if (KeptTypedText) {
    MaxLength = Grid->CellEditLimit();
    return;
  }
  setText(QString());
  StoredBytes.clear();
  StoredText.clear();
  if (!Grid) return;
  const CellCoord c = Grid->CurCell();
  EditMask = Grid->CellEditMask(c.X, c.Y);
  StoredBytes = Grid->GetEditText(c.X, c.Y);
  setText(text::decode(StoredBytes));
  StoredText = text();
  MaxLength = Grid->CellEditLimit();
}

std::optional<std::string> TInplaceEdit::BytesOf(const QString& s, QString* badChar) const {
  if (s == StoredText) return StoredBytes;
  return text::encodeKeeping(StoredBytes, s, badChar);
}

void TInplaceEdit::KeepAsStored(std::string bytes) {
  StoredBytes = std::move(bytes);
  StoredText = text();
}

void TInplaceEdit::DropSelection() { setCursorPosition(static_cast<int>(text().size())); }

void TInplaceEdit::RepaintBoth() {
  update();
  if (Grid && parentWidget()) parentWidget()->update(geometry());
}

void TInplaceEdit::HideWindow() {
  if (isHidden()) return;
  RepaintBoth();
  // Hand the focus to the grid before hiding, so that it does not wander to
  // the next control in the window.
  // The grid learns that the focus comes back from its editor: an editor
  // that always shows must not be reopened on the old cell while it hides.
  if (hasFocus() && Grid) {
    Grid->focusFromEditor_ = true;
    Grid->setFocus(Qt::OtherFocusReason);
  }
  hide();
}

void TInplaceEdit::PlaceAt(const QRect& r, bool redraw) {
  if (r.isEmpty()) {
    HideWindow();
    return;
  }
  if (isHidden()) redraw = true;
  RepaintBoth();
  setGeometry(r);
  raise();
  show();
  FitTextRect();
  if (redraw) RepaintBoth();
  if (Grid && Grid->window()->focusWidget() == Grid) setFocus(Qt::OtherFocusReason);
}

bool TInplaceEdit::Insertable(const QString& text, std::string& chars) {
  chars.clear();
  struct Pending {
    std::string& bytes;
    ~Pending() { bytes.clear(); }
  } pending{PendingBytes};
  for (qsizetype i = 0; i < text.size(); ++i) {
    std::string one;
    // A character outside the basic plane comes as a surrogate pair.
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QString bad;
    if (!TextChars(text.mid(i, n), one, &bad)) {
      tellNotGb2312(bad);
      return false;
    }
    i += n - 1;
    if (!KeyPress(one)) return false;
    chars += one;
    PendingBytes = chars;
  }
  return true;
}

void TInplaceEdit::TypeText(const QString& typed) {
  std::string chars;
  if (typed.isEmpty() || !Insertable(typed, chars)) return;
  if (chars == "\b")
    backspace();
  else
    insert(text::decode(chars));
}

void TInplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
  if (!Grid) return;
  auto toGrid = [&] {
    Grid->KeyDown(key, shift);
    key = 0;
  };
  const bool ctrl = shift & Qt::ControlModifier;
  const bool alt = shift & Qt::AltModifier;
  const bool shiftKey = shift & Qt::ShiftModifier;
  const int len = static_cast<int>(text().size());
  const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
  const bool always = Grid->Options() & goAlwaysShowEditor;
  if (ctrl) {
    if (key == Qt::Key_C) toGrid();
  } else {
    switch (key) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        if (!alt) toGrid();
        break;
      case Qt::Key_Escape:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_F2:
      case Qt::Key_F4: toGrid(); break;
      case Qt::Key_Insert:
        if (!(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
          toGrid();
        else if (shiftKey && !alt && !MayModify())
          key = 0;
        break;
      case Qt::Key_Left:
      case Qt::Key_Home:
        if (always && selStart == 0 && (selEnd == 0 || selEnd == len)) toGrid();
        break;
      case Qt::Key_Right:
      case Qt::Key_End:
        if (always && (selStart == 0 || selStart == selEnd) && selEnd == len) toGrid();
        break;
      default: break;
    }
  }
  if (key == Qt::Key_Delete && !MayModify()) key = 0;
  if (key && Grid->OnKeyDown) Grid->OnKeyDown(Grid, key, shift);
}

bool TInplaceEdit::KeyPress(std::string& chars) {
  if (!Grid || chars.empty()) return !chars.empty();
  for (char& b : chars) {
    unsigned char k = static_cast<unsigned char>(b);
    Grid->KeyPress(k);
    if (!k) return false;
    b = static_cast<char>(k);
  }
  for (char b : chars) {
    const unsigned char k = static_cast<unsigned char>(b);
    if (k >= 32 && !Grid->CanEditAcceptKey(k)) {
      Grid->EditKeyRefused();
      return false;
    }
  }
  const unsigned char c = static_cast<unsigned char>(chars[0]);
  if (c == 9 || c == 27) return false;
  if (c == 13) {
    const int len = static_cast<int>(text().size());
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    if (selStart == 0 && selEnd == len)
      DropSelection();
    else
      selectAll();
    return false;
  }
  if ((c == 8 || c == 22 || c == 24 || c >= 32) && !MayModify()) return false;
  return true;
}

bool TInplaceEdit::focusNextPrevChild(bool next) {
  if (next || !Grid) return QLineEdit::focusNextPrevChild(next);
  // The editor stands right after its grid in the Tab order, so Shift+Tab
  // would only go back to the grid, staying inside the field. It goes to the
  // control before the grid, as Shift+Tab from the grid does, and so leaves
  // the cell as Tab does.
  for (QWidget* w = Grid->previousInFocusChain(); w && w != Grid; w = w->previousInFocusChain()) {
    if (w == this || Grid->isAncestorOf(w) || w->window() != Grid->window()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) {
      w->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return true;  // no other control: the cell keeps the focus
}

void TInplaceEdit::DblClick() {
  if (Grid) Grid->DblClick();
}

bool TInplaceEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && Grid) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (Grid->Options() & goTabs)) {
      keyPressEvent(k);
      return true;
    }
  }
  return QLineEdit::event(e);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (!Grid) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  bool handled = false;
  bool escToGrid = false;
  std::string typed;
  QPointer<TInplaceEdit> self(this);
  Grid->Guarded([&] {
    int key = e->key();
    KeyDown(key, e->modifiers());
    if (!key) {
      handled = true;
      escToGrid = e->key() == Qt::Key_Escape;
      return;
    }
    std::string chars;
    QString bad;
    switch (KeyEventChars(e, chars, &bad)) {
      case KeyChars::Refused:
        tellNotGb2312(bad);
        handled = true;
        return;
      case KeyChars::None: return;
      case KeyChars::Typed: break;
    }
    const std::string original = chars;
    if (!KeyPress(chars)) {
      handled = true;
      return;
    }
    // A character the grid changed is typed as changed.
    if (chars != original && static_cast<unsigned char>(chars[0]) >= 32) {
      typed = chars;
      handled = true;
    }
  });
  if (!self) return;
  if (!typed.empty()) insert(text::decode(typed));
  // A paste key pastes one line, through the filters above.
  if (!handled && !ui::pasteByKey(this, e)) QLineEdit::keyPressEvent(e);
  // Keys typed into the editor are the editor's; none goes on to the grid
  // or the window by itself.
  e->accept();
  // Esc, once the grid has had it, goes on to the window as it does when
  // the grid itself has the focus: the window leaves by it. The cell is left
  // first, as a move leaves it, whatever the window does with Esc; a text
  // the cell refuses keeps the cell and the Esc goes no further.
  if (escToGrid && Grid) {
    QPointer<TQZ_CustomGrid> grid(Grid);
    bool left = false;
    Grid->Guarded([&] { left = Grid->LeaveCell(); });
    if (self && grid && left) PassOnAroundGrid(*e);
  }
}

void TInplaceEdit::PassOnAroundGrid(const QKeyEvent& e) {
  // The grid has seen the key already: it starts at the grid's parent and
  // climbs to the window as a key the grid ignores does.
  QWidget* around = Grid->isWindow() ? nullptr : Grid->parentWidget();
  if (!around) return;
  QKeyEvent copy(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(), e.nativeModifiers(),
                 e.text(), e.isAutoRepeat(), e.count(), e.device());
  QCoreApplication::sendEvent(around, &copy);
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
  if (Grid) {
    Grid->Guarded([&] {
      int key = e->key();
      Grid->KeyUp(key, e->modifiers());
    });
  }
  QLineEdit::keyReleaseEvent(e);
}

void TInplaceEdit::inputMethodEvent(QInputMethodEvent* e) {
  // An input method's text goes in as one line, as a paste does.
  const QString commit = ui::oneLine(e->commitString());
  bool ok = true;
  if (!commit.isEmpty() && Grid) {
    Grid->Guarded([&] {
      std::string chars;
      ok = Insertable(commit, chars);
    });
  }
  if (ok && commit == e->commitString()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  // The composition goes on; the commit goes in as its line, or not at all
  // when it was refused.
  QInputMethodEvent line(e->preeditString(), e->attributes());
  if (ok) line.setCommitString(commit, e->replacementStart(), e->replacementLength());
  QLineEdit::inputMethodEvent(&line);
  e->setAccepted(line.isAccepted());
}

void TInplaceEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (!ui::pasteByMiddleButton(this, e)) QLineEdit::mouseReleaseEvent(e);
}

void TInplaceEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ClickTime != 0 &&
      static_cast<qint64>(e->timestamp()) - ClickTime < QApplication::doubleClickInterval()) {
    ClickTime = 0;
    QLineEdit::mouseDoubleClickEvent(e);
    if (Grid) Grid->Guarded([&] { DblClick(); });
    return;
  }
  ClickTime = 0;
  QLineEdit::mousePressEvent(e);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  QLineEdit::mouseDoubleClickEvent(e);
  if (Grid) Grid->Guarded([&] { DblClick(); });
}

void TInplaceEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // A click can give the editor the focus without the grid having had it:
  // the grid has the focus through its editor all the same, so what is
  // typed here is saved like any other edit.
  if (Grid) Grid->Guarded([&] { Grid->WMSetFocus(true); });
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e) {
  // The selection survives losing the focus, so that the text is still
  // selected when the editor gets the focus back.
  const bool selected = hasSelectedText();
  const int start = selectionStart(), length = static_cast<int>(selectedText().size());
  const bool caretAtStart = cursorPosition() == start;
  QLineEdit::focusOutEvent(e);
  if (selected && !hasSelectedText()) {
    if (caretAtStart)
      setSelection(start + length, -length);
    else
      setSelection(start, length);
  }
  if (!Grid) return;
  QWidget* next = QApplication::focusWidget();
  if (next == Grid)
    Grid->focusFromEditor_ = true;
  else
    Grid->FocusLeft(next, e->reason());
}
