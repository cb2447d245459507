#include "platform/ui/one_line.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>

namespace ui {

namespace {

constexpr const char* kFilterName = "ui.oneLineBoxes";
constexpr const char* kCheckName = "ui.oneLineCheck";
// Set on a box that pastes by the rule itself (checkPastedLines): the
// application's filter leaves its events alone. A property, unlike a C++
// type, means the same to every copy of this code in the process (a control
// library and its host program each have their own).
constexpr const char* kOwnPastes = "ui.ownPastes";

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Holds a box's line check, as the box's child. Found by its meta-object,
// so that another module's copy of this class is never taken for it.
class CheckHolder final : public QObject {
  Q_OBJECT

 public:
  CheckHolder(QLineEdit* box, LineCheck check) : QObject(box), check(std::move(check)) { setObjectName(kCheckName); }
  LineCheck check;
};

CheckHolder* checkOf(const QLineEdit* box) {
  return box->findChild<CheckHolder*>(QLatin1StringView(kCheckName), Qt::FindDirectChildrenOnly);
}

// The one-line box a key or an input method's text sent to `o` is for: the
// box itself, or the edit of an editable combo box or of a spin box, which
// hand their keys to it.
QLineEdit* lineEditOf(QObject* o) {
  if (auto* box = qobject_cast<QLineEdit*>(o)) return box;
  if (auto* combo = qobject_cast<QComboBox*>(o)) return combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(o))
    return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  return nullptr;
}

// The box's line control starts a new undo step whenever its caret moves.
// Moved away and back, with the selection put back as it was, the edit that
// follows is an undo step of its own, as the box's own paste makes it.
void endUndoStep(QLineEdit* box) {
  const int length = static_cast<int>(box->text().size());
  if (length == 0) return;  // nothing typed before to be joined to
  const int caret = box->cursorPosition();
  const bool selected = box->hasSelectedText();
  const int start = box->selectionStart(), end = box->selectionEnd();
  const QSignalBlocker quiet(box);
  box->setCursorPosition(caret == 0 ? 1 : 0);
  if (!selected)
    box->setCursorPosition(caret);
  else if (caret == start)
    box->setSelection(end, start - end);
  else
    box->setSelection(start, end - start);
}

class OneLineBoxes final : public QObject {
 public:
  explicit OneLineBoxes(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::Drop:
      case QEvent::MouseButtonRelease: break;
      case QEvent::Show: routeMenuPaste(watched); return false;
      default: return false;
    }
    QLineEdit* box = lineEditOf(watched);
    // A box that pastes by the rule itself is left to do so.
    if (!box || (box == watched && box->property(kOwnPastes).toBool())) return false;
    switch (event->type()) {
      case QEvent::KeyPress: return pasteByKey(box, static_cast<QKeyEvent*>(event));
      case QEvent::InputMethod: return commitOneLine(watched, static_cast<QInputMethodEvent*>(event));
      case QEvent::Drop: return box == watched && dropOneLine(box, static_cast<QDropEvent*>(event));
      default: return box == watched && pasteByMiddleButton(box, static_cast<QMouseEvent*>(event));
    }
  }

 private:
  // An input method's text goes in as its line; the composition goes on.
  static bool commitOneLine(QObject* watched, QInputMethodEvent* e) {
    const QString commit = e->commitString();
    const QString line = oneLine(commit);
    if (line == commit) return false;
    QInputMethodEvent lineOnly(e->preeditString(), e->attributes());
    lineOnly.setCommitString(line, e->replacementStart(), e->replacementLength());
    QCoreApplication::sendEvent(watched, &lineOnly);
    e->setAccepted(lineOnly.isAccepted());
    return true;
  }

  // A dropped text goes in as its line; with none left, nothing is dropped.
  static bool dropOneLine(QLineEdit* box, QDropEvent* e) {
    if (!e->mimeData() || !e->mimeData()->hasText()) return false;
    const QString text = e->mimeData()->text();
    const QString line = oneLine(text);
    if (line == text) return false;
    if (line.isEmpty()) {
      e->ignore();
      return true;
    }
    QMimeData lineData;
    lineData.setText(line);
    QDropEvent lineDrop(e->position(), e->possibleActions(), &lineData, e->buttons(), e->modifiers(), e->type());
    lineDrop.setDropAction(e->dropAction());
    QCoreApplication::sendEvent(box, &lineDrop);
    e->setDropAction(lineDrop.dropAction());
    e->setAccepted(lineDrop.isAccepted());
    return true;
  }

  // The box's standard context menu pastes by the rule, and offers to paste
  // only when a line would go in. Its paste action is the one connected to
  // the box's own paste.
  static void routeMenuPaste(QObject* watched) {
    auto* menu = qobject_cast<QMenu*>(watched);
    auto* box = menu ? qobject_cast<QLineEdit*>(menu->parentWidget()) : nullptr;
    if (!box) return;
    for (QAction* action : menu->actions()) {
      // Connected by name or by member, as Qt's versions do.
      const bool paste = QObject::disconnect(action, SIGNAL(triggered()), box, SLOT(paste())) ||
                         QObject::disconnect(action, &QAction::triggered, box, &QLineEdit::paste);
      if (!paste) continue;
      QObject::connect(action, &QAction::triggered, box, [box] { pasteOneLine(box); });
      if (oneLine(QGuiApplication::clipboard()->text()).isEmpty()) action->setEnabled(false);
    }
  }
};

}  // namespace

QString oneLine(const QString& text) {
  QString line;
  line.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (isLineBreak(u)) break;
    line += isControl(u) ? QChar(u' ') : c;
  }
  return line;
}

void installOneLineBoxes() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new OneLineBoxes(app));
}

void pasteOneLine(QLineEdit* box, QClipboard::Mode mode) {
  if (!box || box->isReadOnly()) return;
  QString line = oneLine(QGuiApplication::clipboard()->text(mode));
  if (line.isEmpty()) return;
  QPointer<QLineEdit> alive(box);
  if (CheckHolder* holder = checkOf(box); holder && holder->check && !holder->check(line)) return;
  if (!alive || line.isEmpty()) return;
  endUndoStep(box);
  box->insert(line);
  endUndoStep(box);
}

bool pasteByKey(QLineEdit* box, QKeyEvent* key) {
  if (!key->matches(QKeySequence::Paste)) return false;
  // Ctrl+Shift+Insert pastes the selection, where there is one.
  const bool selection = key->key() == Qt::Key_Insert &&
                         (key->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier) &&
                         QGuiApplication::clipboard()->supportsSelection();
  pasteOneLine(box, selection ? QClipboard::Selection : QClipboard::Clipboard);
  key->accept();
  return true;
}

bool pasteByMiddleButton(QLineEdit* box, QMouseEvent* e) {
  // The middle button pastes the selection where the windowing system keeps
  // one: by the rule, and the release goes on as one that pastes nothing.
  if (!box || e->button() != Qt::MiddleButton || box->isReadOnly() ||
      !QGuiApplication::clipboard()->supportsSelection())
    return false;
  QPointer<QLineEdit> alive(box);
  box->deselect();
  pasteOneLine(box, QClipboard::Selection);
  if (!alive) return true;
  QMouseEvent rest(e->type(), e->position(), e->scenePosition(), e->globalPosition(), Qt::NoButton, e->buttons(),
                   e->modifiers(), e->pointingDevice());
  QCoreApplication::sendEvent(box, &rest);
  e->setAccepted(rest.isAccepted());
  return true;
}

void checkPastedLines(QLineEdit* box, LineCheck check) {
  box->setProperty(kOwnPastes, true);
  if (CheckHolder* holder = checkOf(box))
    holder->check = std::move(check);
  else
    new CheckHolder(box, std::move(check));
}

}  // namespace ui

#include "one_line.moc"
