// The unit box of the data-entry window: with the input focus it shows the
// current unit's code and takes a code (or its beginning) to go to; without
// it, the unit's name.
#include "app/input/input_window.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/unit_search.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zemb {

namespace {

constexpr int codeLength = 9;

// Watches the box: the focus coming in shows the code; Enter, or leaving the
// box (its leave step), looks the code up.
class UnitBoxWatch : public QObject {
 public:
  explicit UnitBoxWatch(TInputWindow& w) : QObject(&w), window_(w), box_(w.unitInput) {
    setObjectName(QStringLiteral("unitBoxWatch"));
    box_->installEventFilter(this);
    connect(w.unitInput, &QLineEdit::returnPressed, this, [this] { exit(true); });
    // A code that names no unit (the completion window was shown instead)
    // or a unit that could not be left keeps the box: what would have left
    // it (a click on X.关闭, say) does nothing.
    ui::setLeaveStep(box_, [this] { return exit(false); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == box_ && e->type() == QEvent::FocusIn) {
      // The focus coming back from a dialog of an operation keeps what
      // was typed.
      if (!editing_) window_.unitInputEnter();
      editing_ = true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  // True when the box may be left.
  bool exit(bool byEnter) {
    // While another operation of the window runs, the box waits.
    if (!editing_ || window_.operations.busy()) return true;
    // The look-up may open a window, which takes the focus: no second one.
    editing_ = false;
    bool found = false;
    window_.operations.run([&] { found = window_.unitInputExit(); });
    if (found && byEnter && window_.grid) {
      // The values of the unit found come next.
      window_.grid->setFocus();
    } else if (!found && byEnter && window_.unitInput->hasFocus()) {
      editing_ = true;  // another code may be typed
    }
    return found;
  }

  TInputWindow& window_;
  QLineEdit* box_;
  bool editing_ = false;
};

}  // namespace

void TInputWindow::watchUnitBox() {
  unitInput->setReadOnly(false);
  new UnitBoxWatch(*this);
}

// The window is going: the box's last focus change must not reach it.
void TInputWindow::unwatchUnitBox() {
  ui::setLeaveStep(unitInput, {});
  if (QObject* watch = findChild<QObject*>(QStringLiteral("unitBoxWatch"), Qt::FindDirectChildrenOnly)) {
    unitInput->removeEventFilter(watch);
    delete watch;
  }
}

void TInputWindow::unitInputEnter() {
  unitInput->setMaxLength(codeLength);
  unitInput->setText(text::decode(unitField(1)));
  unitInput->selectAll();
  // A click into the box places the caret after the focus came: the code
  // stays selected, so what is typed replaces it.
  QTimer::singleShot(0, unitInput, [box = unitInput] {
    if (box->hasFocus()) box->selectAll();
  });
}

bool TInputWindow::unitInputExit() {
  unitInput->setMaxLength(32767);
  if (!knl) return false;
  const auto typed = text::encode(unitInput->text().trimmed());
  const std::string code = typed ? *typed : std::string();
  // Nothing typed names no unit to go to: like the current unit's own code,
  // the box shows the name again and nothing moves. (A text GB2312 cannot
  // hold is no code of the list: it goes the way of a code not found.)
  if ((typed && code.empty()) || code == unitField(1)) {
    unitInput->setText(text::decode(unitField(2)));
    return true;
  }
  // The values shown are kept before another unit comes (a refused value
  // keeps the unit, as every unit move does; the grid has told why).
  if (!saveUnit()) {
    unitInput->setText(text::decode(unitField(1)));
    return false;
  }
  if (!findUnitByCode(*knl, code)) {
    ui::errorBeep();
    // The completion window lets the operator pick the unit instead.
    if (UnitButton->isEnabled()) showCompletion();
    else showUnit();
    return false;
  }
  showUnit();
  unitInput->setText(text::decode(unitField(2)));
  return true;
}

}  // namespace zemb
