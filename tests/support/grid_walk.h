#pragma once
// A seeded random walk over a window with an editing grid. A value, one the
// cell takes or one it refuses, is typed into a cell; random steps follow
// (left, right and double clicks at random points of the grid and of the
// window, the wheel, the arrows, trough and thumb of a scroll bar, keys to
// whatever holds the focus), and the window's close ends the walk. After
// every step the typed text is in one place only: in the editor of its own
// cell, or stored in its own record and field. Nothing else in the file
// changes, a refused text is never stored and is told at most once a step,
// an accepted one is never refused, and nothing leaves the editor without
// its check. A failure names the seed and every step taken.
//
// Dialogs a step opens over the window (a code list, a find, a preview) are
// closed as their Cancel closes them, and pop-up menus as Esc closes them;
// both are counted by class.
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/grid_typing.h"
#include "support/pointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using FieldTable = std::vector<std::vector<std::string>>;

// Every field of every record, trimmed, read through the file's own handle
// without moving it (a change of the current record is written first).
inline FieldTable fieldsOf(Data4* data) {
  FieldTable out;
  const int n = d4numFields(data);
  d4forEachRecord(data, [&](long, const char* bytes) {
    std::vector<std::string> r;
    for (int j = 1; j <= n; ++j) {
      const Field4* f = d4fieldJ(data, j);
      r.push_back(text::trim(std::string(bytes + f->offset(), static_cast<std::size_t>(f->len()))));
    }
    out.push_back(std::move(r));
  });
  return out;
}

// Closes, while it lives, every dialog that opens over the window (as its
// Cancel does) and every pop-up menu, counting the dialogs by class.
class ModalCloser {
 public:
  explicit ModalCloser(QWidget& window) : window_(&window) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { closeOne(); });
    timer_.start(5);
  }
  int closed(const std::string& className) const {
    const auto it = closed_.find(className);
    return it == closed_.end() ? 0 : it->second;
  }
  static void closePopups() {
    for (int i = 0; i < 5; ++i) {
      QWidget* p = QApplication::activePopupWidget();
      if (!p) return;
      p->close();
    }
  }

 private:
  void closeOne() {
    closePopups();
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == window_ || !m->isVisible() || m->isAncestorOf(window_)) return;
    if (m != last_) {
      last_ = m;
      tries_ = 0;
      ++closed_[m->metaObject()->className()];
    }
    // A dialog that does not leave by its Cancel is hidden.
    if (++tries_ > 3) {
      m->hide();
    } else if (auto* d = qobject_cast<QDialog*>(m)) {
      d->reject();
    } else {
      m->close();
    }
  }
  QPointer<QWidget> window_;
  QPointer<QWidget> last_;
  int tries_ = 0;
  QTimer timer_;
  std::map<std::string, int> closed_;
};

// The value typed: what the field reads (trimmed) once it is stored, and
// whether the cell's check refuses it.
struct TypedValue {
  QString typed;
  std::string stored;
  bool refused = false;
};

class GridWalk {
 public:
  // What the walk needs of the window.
  struct Window {
    QWidget* window = nullptr;
    TCBGrid* grid = nullptr;
    // The file the grid edits.
    Data4* file = nullptr;
    // The record (from 1, as stored) and the field the grid's current cell shows.
    std::function<std::pair<long, int>()> cursor;
    // Refusals told so far (messages shown, code lists offered).
    std::function<int()> refusals;
    // The checks asked so far; empty when the window's check is not counted.
    std::function<int()> checks;
    // Whether a click may land on this widget; empty: anything but a button.
    std::function<bool(QWidget*)> mayClick;
    // The value the cell holds after its check refused it, when the refusal
    // changes it (a code list's Cancel empties the cell); empty: unchanged.
    std::function<std::optional<TypedValue>(const TypedValue&)> afterRefusal;
    // Ways of closing the window, one chosen at random; empty: close() or
    // Esc to whatever holds the focus.
    std::vector<std::pair<std::string, std::function<void()>>> closes;
  };

  GridWalk(Window w, unsigned seed) : w_(std::move(w)), seed_(seed), rng_(seed), pointer_(*w_.window) {
    trail_ << "seed " << seed_ << ":";
  }

  unsigned seed() const { return seed_; }
  std::string trail() const { return trail_.str(); }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Types the value into the grid's current cell, walks that many random
  // steps, then closes the window. False after a failure (reported).
  bool run(const TypedValue& value, int steps) {
    value_ = value;
    own_ = w_.cursor();
    before_ = fieldsOf(w_.file);
    refusals_ = w_.refusals();
    checks_ = w_.checks ? w_.checks() : 0;
    note("typed \"" + value.typed.toStdString() + "\" (" + (value.refused ? "refused" : "taken") + ") into record " +
         std::to_string(own_.first) + " field " + std::to_string(own_.second));
    TInplaceEdit* ed = typeIntoCurrentCell(w_.grid, value.typed);
    if (!ed || ed->text() != value.typed) return fail("the typing did not reach the cell");
    for (int i = 0; i < steps; ++i) {
      note(randomStep());
      settle();
      if (!verify()) return false;
      if (!w_.window->isVisible()) return fail("a step closed the window");
    }
    // The close leaves the cell as a move does: a refused text is told once
    // and keeps the window open; a taken one is stored and the window goes.
    const bool refused = value_.refused;
    const int told = refusals_;
    note(randomClose());
    settle();
    if (!verify()) return false;
    if (refused) {
      if (!w_.window->isVisible()) return fail("the window closed over a refused text");
      if (refusals_ - told != 1) return fail("the close told the refusal " + std::to_string(refusals_ - told) + " times");
    } else {
      if (w_.window->isVisible()) return fail("the window stayed open over a taken text");
      if (!stored()) return fail("the close did not store the text");
    }
    return true;
  }

 private:
  // Whether the value is stored in its own field now.
  bool stored() const { return cellOf(fieldsOf(w_.file)) == value_.stored; }
  void note(const std::string& step) { trail_ << "\n  " << ++count_ << ". " << step; }
  bool fail(const std::string& what) {
    ADD_FAILURE() << what << " (" << state() << ")\n" << trail();
    return false;
  }
  // Where the grid stands and what its editor holds.
  std::string state() const {
    const auto [rec, field] = w_.cursor();
    std::string s = "the grid on record " + std::to_string(rec) + " field " + std::to_string(field) + ", its editor ";
    const TInplaceEdit* ed = w_.grid->InplaceEditor();
    if (!ed || !ed->isVisible()) return s + "hidden";
    s += "holding \"" + ed->text().toStdString() + "\"";
    if (ed->isModified()) s += " typed";
    if (ed->hasFocus()) s += ", focused";
    return s;
  }
  void settle() {
    ModalCloser::closePopups();
    QApplication::processEvents();
  }

  std::string cellOf(const FieldTable& t) const {
    const auto r = static_cast<std::size_t>(own_.first - 1), f = static_cast<std::size_t>(own_.second - 1);
    return r < t.size() && f < t[r].size() ? t[r][f] : std::string("<none>");
  }

  bool inItsEditor() const {
    const TInplaceEdit* ed = w_.grid->InplaceEditor();
    return ed && ed->isVisible() && w_.cursor() == own_ && ed->text() == value_.typed;
  }

  bool verify() {
    const FieldTable now = fieldsOf(w_.file);
    if (now.size() != before_.size()) return fail("the file has " + std::to_string(now.size()) + " records, not " +
                                                  std::to_string(before_.size()));
    for (std::size_t r = 0; r < now.size(); ++r)
      for (std::size_t f = 0; f < now[r].size() && f < before_[r].size(); ++f) {
        if (static_cast<long>(r) + 1 == own_.first && static_cast<int>(f) + 1 == own_.second) continue;
        if (now[r][f] != before_[r][f])
          return fail("record " + std::to_string(r + 1) + " field " + std::to_string(f + 1) + " changed from \"" +
                      before_[r][f] + "\" to \"" + now[r][f] + "\"");
      }
    const int told = w_.refusals() - refusals_;
    refusals_ += told;
    if (value_.refused && told > 1) return fail("the refusal was told " + std::to_string(told) + " times in one step");
    if (!value_.refused && told > 0) return fail("a text the cell takes was refused");
    if (value_.refused && told == 1 && w_.afterRefusal) {
      if (const auto next = w_.afterRefusal(value_)) {
        value_ = *next;
        trail_ << " (the cell then holds \"" << value_.typed.toStdString() << "\")";
      }
    }
    const std::string own = cellOf(now);
    const std::string was = cellOf(before_);
    if (value_.refused) {
      if (own != was) return fail("a refused text was stored: \"" + own + "\"");
      if (!inItsEditor()) return fail("the refused text is no longer in its cell's editor");
      return true;
    }
    if (own == value_.stored) {
      if (w_.checks && w_.checks() == checks_) return fail("the text was stored without its check");
      return true;
    }
    if (own != was) return fail("its field holds \"" + own + "\"");
    if (!inItsEditor()) return fail("the text is neither stored nor in its cell's editor");
    return true;
  }

  // --- Random steps. -------------------------------------------------------
  QPoint randomPointIn(const QWidget* w) {
    const QRect r = w->rect();
    const QPoint local(r.left() + below(std::max(1, r.width())), r.top() + below(std::max(1, r.height())));
    return w->mapTo(w_.window, local);
  }
  bool mayClick(QWidget* w) const {
    if (w_.mayClick) return w_.mayClick(w);
    return !qobject_cast<QAbstractButton*>(w);
  }
  // A point of the grid or of the window where a click may land.
  QPoint clickPoint() {
    for (int i = 0; i < 20; ++i) {
      const QPoint p = below(2) == 0 ? randomPointIn(w_.grid->viewport()) : randomPointIn(w_.window);
      if (mayClick(pointer_.under(p))) return p;
    }
    return w_.grid->viewport()->mapTo(w_.window, w_.grid->viewport()->rect().center());
  }
  static std::string at(QPoint p) { return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")"; }
  // The widget under a point, named by its class, its object name or
  // caption, and those of the widget around it.
  std::string on(QPoint p) const {
    auto name = [](const QWidget* w) {
      std::string n = w->metaObject()->className();
      if (!w->objectName().isEmpty()) n += " " + w->objectName().toStdString();
      if (const auto* b = qobject_cast<const QAbstractButton*>(w)) n += " \"" + b->text().toStdString() + "\"";
      return n;
    };
    const QWidget* w = pointer_.under(p);
    std::string out = at(p) + " on " + name(w);
    if (w != w_.window && w->parentWidget() && w->parentWidget() != w_.window) out += " in " + name(w->parentWidget());
    return out;
  }

  std::vector<QScrollBar*> bars() const {
    std::vector<QScrollBar*> out;
    for (QScrollBar* b : w_.window->findChildren<QScrollBar*>())
      if (b->isVisible() && b->maximum() > b->minimum()) out.push_back(b);
    return out;
  }

  std::string barStep() {
    const std::vector<QScrollBar*> all = bars();
    if (all.empty()) return keyStep();
    QScrollBar* bar = all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
    const std::string which = bar->orientation() == Qt::Vertical ? "vertical" : "horizontal";
    auto point = [&](QStyle::SubControl part) { return bar->mapTo(w_.window, barPart(bar, part).center()); };
    switch (below(5)) {
      case 0: pointer_.click(point(QStyle::SC_ScrollBarAddLine)); return "the " + which + " bar's forward arrow";
      case 1: pointer_.click(point(QStyle::SC_ScrollBarSubLine)); return "the " + which + " bar's back arrow";
      case 2: pointer_.click(point(QStyle::SC_ScrollBarAddPage)); return "the " + which + " bar's trough after the thumb";
      case 3: pointer_.click(point(QStyle::SC_ScrollBarSubPage)); return "the " + which + " bar's trough before the thumb";
      default: {
        const QPoint from = point(QStyle::SC_ScrollBarSlider);
        const int span = (bar->orientation() == Qt::Vertical ? bar->height() : bar->width()) / 2;
        const int d = below(2 * span + 1) - span;
        const QPoint to = from + (bar->orientation() == Qt::Vertical ? QPoint(0, d) : QPoint(d, 0));
        pointer_.drag(from, to);
        return "the " + which + " bar's thumb dragged by " + std::to_string(d);
      }
    }
  }

  std::string keyStep() {
    struct Key {
      int key;
      Qt::KeyboardModifiers mods;
      const char* name;
      bool onButton;  // sent also when a button holds the focus (Return or Space would press it)
    };
    static const Key keys[] = {
        {Qt::Key_Down, {}, "Down", true},          {Qt::Key_Up, {}, "Up", true},
        {Qt::Key_Left, {}, "Left", true},          {Qt::Key_Right, {}, "Right", true},
        {Qt::Key_Tab, {}, "Tab", true},            {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab", true},
        {Qt::Key_PageDown, {}, "PageDown", false}, {Qt::Key_PageUp, {}, "PageUp", false},
        {Qt::Key_Home, {}, "Home", false},         {Qt::Key_End, {}, "End", false},
        {Qt::Key_Return, {}, "Return", false},     {Qt::Key_F4, {}, "F4", false},
        {Qt::Key_Insert, {}, "Insert", false},
    };
    QWidget* to = QApplication::focusWidget();
    if (!to || !w_.window->isAncestorOf(to)) to = w_.window;
    const bool button = qobject_cast<QAbstractButton*>(to) != nullptr;
    for (;;) {
      const Key& k = keys[below(static_cast<int>(std::size(keys)))];
      if (button && !k.onButton) continue;
      const std::string name = std::string(k.name) + " to " + to->metaObject()->className();
      QTest::keyClick(to, static_cast<Qt::Key>(k.key), k.mods);
      return name;
    }
  }

  std::string randomStep() {
    switch (below(8)) {
      case 0:
      case 1: {
        const QPoint p = clickPoint();
        const std::string where = on(p);
        pointer_.click(p);
        return "left click at " + where;
      }
      case 2: {
        const QPoint p = clickPoint();
        const std::string where = on(p);
        pointer_.click(p, Qt::RightButton);
        return "right click at " + where;
      }
      case 3: {
        const QPoint p = clickPoint();
        const std::string where = on(p);
        pointer_.doubleClick(p);
        return "double click at " + where;
      }
      case 4: {
        const QPoint p = below(3) == 0 ? randomPointIn(w_.window) : randomPointIn(w_.grid->viewport());
        const std::string where = on(p);
        const int notches = below(2) == 0 ? -(1 + below(2)) : 1 + below(2);
        pointer_.wheel(p, notches);
        return "wheel " + std::to_string(notches) + " at " + where;
      }
      case 5: return barStep();
      default: return keyStep();
    }
  }

  std::string randomClose() {
    if (!w_.closes.empty()) {
      const auto& c = w_.closes[static_cast<std::size_t>(below(static_cast<int>(w_.closes.size())))];
      c.second();
      return "closed by " + c.first;
    }
    if (below(2) == 0) {
      w_.window->close();
      return "closed by close()";
    }
    QWidget* to = QApplication::focusWidget();
    if (!to || !w_.window->isAncestorOf(to)) to = w_.window;
    QTest::keyClick(to, Qt::Key_Escape);
    return std::string("closed by Esc to ") + to->metaObject()->className();
  }

  Window w_;
  unsigned seed_;
  std::mt19937 rng_;
  Pointer pointer_;
  TypedValue value_;
  std::pair<long, int> own_{0, 0};
  FieldTable before_;
  int refusals_ = 0;
  int checks_ = 0;
  int count_ = 0;
  std::ostringstream trail_;
};

}  // namespace testsupport
