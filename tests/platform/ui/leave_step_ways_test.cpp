// Controls that act without taking the focus leave the field first, as a
// click on a control that takes it does: a button or tool button that takes
// no focus, an action's or a shortcut's key, the wheel on a drop-down or a
// spin box, a menu item chosen by the mouse or by Return, the double click
// that follows a refused click. A field that refuses keeps the focus and its
// text, is told once, and nothing acts; one that passes is left once and the
// control acts once. An Alt chord that is no mnemonic types nothing.
#include "platform/ui/leave_step.h"
#include "support/pointer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A widget that takes typed characters in its own key handling, as the
// grids do.
class TypingWidget : public QWidget {
 public:
  explicit TypingWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(20);
  }
  QString typed;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->text().isEmpty()) return QWidget::keyPressEvent(e);
    typed += e->text();
  }
};

// A window with the field `field` (its step refuses "no"), a menu bar, a
// tool bar, a button that takes no focus, an action's key (F5), a shortcut
// (F6), a drop-down, a spin box, a list that acts on a double click, a
// label. Every control counts what it does in `acted`.
struct Window {
  std::unique_ptr<QDialog> window = std::make_unique<QDialog>();
  QMenuBar* menuBar = new QMenuBar(window.get());
  QMenu* menu = menuBar->addMenu(QStringLiteral("&M.菜单"));
  QAction* menuItem = menu->addAction(QStringLiteral("动作"));
  QToolBar* toolBar = new QToolBar(window.get());
  QAction* toolAction = toolBar->addAction(QStringLiteral("工具"));
  QLineEdit* field = new QLineEdit(window.get());
  QPushButton* noFocus = new QPushButton(QStringLiteral("不取焦点"), window.get());
  QAction* keyed = new QAction(window.get());
  QShortcut* shortcut = new QShortcut(QKeySequence(Qt::Key_F6), window.get());
  QComboBox* combo = new QComboBox(window.get());
  QSpinBox* spin = new QSpinBox(window.get());
  QListWidget* list = new QListWidget(window.get());
  QLabel* label = new QLabel(QStringLiteral("说明"), window.get());
  int steps = 0, acted = 0;

  explicit Window(const char* text) {
    auto* l = new QVBoxLayout(window.get());
    l->setMenuBar(menuBar);
    for (QWidget* w : std::initializer_list<QWidget*>{toolBar, field, noFocus, combo, spin, list, label})
      l->addWidget(w);
    l->addStretch();
    noFocus->setFocusPolicy(Qt::NoFocus);
    keyed->setShortcut(Qt::Key_F5);
    window->addAction(keyed);
    combo->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    auto act = [this] { ++acted; };
    QObject::connect(menuItem, &QAction::triggered, act);
    QObject::connect(toolAction, &QAction::triggered, act);
    QObject::connect(noFocus, &QPushButton::clicked, act);
    QObject::connect(keyed, &QAction::triggered, act);
    QObject::connect(shortcut, &QShortcut::activated, act);
    QObject::connect(combo, &QComboBox::currentIndexChanged, act);
    QObject::connect(spin, &QSpinBox::valueChanged, act);
    QObject::connect(list, &QListWidget::itemDoubleClicked, act);
    ui::setLeaveStep(field, [this] {
      ++steps;
      return field->text() != QLatin1String("no");
    });
    window->resize(320, 480);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
    QTest::keyClicks(field, QString::fromLatin1(text));
  }

  QPoint centre(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
  QToolButton* toolButton() const { return qobject_cast<QToolButton*>(toolBar->widgetForAction(toolAction)); }
  void openMenu() {
    const QPoint title = menuBar->actionGeometry(menu->menuAction()).center();
    testsupport::Pointer(*window).click(menuBar->mapTo(window.get(), title));
    ASSERT_TRUE(menu->isVisible());
    // Qt's offscreen platform activates a pop-up a moment after it shows;
    // that happens while it is open, as a window system's would not at all.
    QApplication::processEvents();
  }
};

enum class Way {
  NoFocusButton,
  ToolButton,
  ActionKey,
  ShortcutKey,
  WheelCombo,
  WheelSpin,
  DoubleClick,
  MenuByMouse,
  MenuByReturn,
};

const struct {
  const char* name;
  Way way;
} kWays[] = {
    {"button that takes no focus", Way::NoFocusButton},
    {"tool bar button", Way::ToolButton},
    {"action's key", Way::ActionKey},
    {"shortcut", Way::ShortcutKey},
    {"wheel on a drop-down", Way::WheelCombo},
    {"wheel on a spin box", Way::WheelSpin},
    {"double click on a list", Way::DoubleClick},
    {"menu item by the mouse", Way::MenuByMouse},
    {"menu item by Return", Way::MenuByReturn},
};

void act(Window& w, Way way) {
  testsupport::Pointer pointer(*w.window);
  switch (way) {
    case Way::NoFocusButton: pointer.click(w.centre(w.noFocus)); break;
    case Way::ToolButton: pointer.click(w.centre(w.toolButton())); break;
    case Way::ActionKey: QTest::keyClick(w.field, Qt::Key_F5); break;
    case Way::ShortcutKey: QTest::keyClick(w.field, Qt::Key_F6); break;
    case Way::WheelCombo: pointer.wheel(w.centre(w.combo), -1); break;
    case Way::WheelSpin: pointer.wheel(w.centre(w.spin), 1); break;
    case Way::DoubleClick: {
      // Through the window, as the windowing system delivers it: press,
      // release, then the second press that Qt turns into the double click.
      const QRect item = w.list->visualItemRect(w.list->item(0));
      QTest::mouseDClick(w.window->windowHandle(), Qt::LeftButton, {},
                         w.list->viewport()->mapTo(w.window.get(), item.center()));
      break;
    }
    case Way::MenuByMouse:
      w.openMenu();
      testsupport::Pointer(*w.menu).click(w.menu->actionGeometry(w.menuItem).center());
      break;
    case Way::MenuByReturn:
      w.openMenu();
      w.menu->setActiveAction(w.menuItem);
      QTest::keyClick(w.menu, Qt::Key_Return);
      break;
  }
  QTest::qWait(0);
}

TEST(LeaveStepWays, AControlThatTakesNoFocusLeavesTheFieldFirst) {
  ASSERT_FALSE(Window("").toolButton()->focusPolicy() & Qt::ClickFocus) << "a tool bar's buttons take no focus";
  for (const auto& way : kWays) {
    for (const bool refuses : {true, false}) {
      SCOPED_TRACE(std::string(way.name) + (refuses ? ", refused" : ", passed"));
      Window w(refuses ? "no" : "yes");
      act(w, way.way);
      EXPECT_EQ(w.steps, 1) << "the field is left (and a refusal told) once";
      EXPECT_FALSE(QApplication::activePopupWidget()) << "no menu stays open";
      if (refuses) {
        EXPECT_EQ(w.acted, 0);
        EXPECT_TRUE(w.field->hasFocus());
        EXPECT_EQ(w.field->text(), QStringLiteral("no"));
        EXPECT_FALSE(w.noFocus->isDown());
        EXPECT_FALSE(w.toolButton()->isDown());
        EXPECT_EQ(w.combo->currentIndex(), 0);
        EXPECT_EQ(w.spin->value(), 0);
        // The refusal is not a state: the next way out asks again.
        act(w, way.way);
        EXPECT_EQ(w.steps, 2);
        EXPECT_EQ(w.acted, 0);
      } else {
        EXPECT_EQ(w.acted, 1);
      }
    }
  }
}

// The double click on a button that takes no focus, after its first click
// was refused, is dropped untold: the button clicks neither time.
TEST(LeaveStepWays, ADoubleClickOnAButtonThatTakesNoFocusIsRefusedOnce) {
  Window w("no");
  QTest::mouseDClick(w.window->windowHandle(), Qt::LeftButton, {}, w.centre(w.noFocus));
  QTest::qWait(0);
  EXPECT_EQ(w.steps, 1);
  EXPECT_EQ(w.acted, 0);
  EXPECT_FALSE(w.noFocus->isDown());
  EXPECT_TRUE(w.field->hasFocus());
}

// Nothing acts on a label or on an empty part of the window: a click there
// leaves no field.
TEST(LeaveStepWays, AClickWhereNothingActsLeavesNoField) {
  Window w("no");
  testsupport::Pointer pointer(*w.window);
  pointer.click(w.centre(w.label));
  pointer.click(QPoint(w.window->width() - 3, w.window->height() - 3));
  pointer.wheel(w.centre(w.label));
  EXPECT_EQ(w.steps, 0);
  EXPECT_TRUE(w.field->hasFocus());
}

// A pop-up of the field's own (its context menu's items, its own keys)
// does not leave it.
TEST(LeaveStepWays, TheFieldsOwnMenuAndKeysDoNotLeaveIt) {
  Window w("no");
  QMenu own(w.field);
  QAction* item = own.addAction(QStringLiteral("复制"));
  int chosen = 0;
  QObject::connect(item, &QAction::triggered, [&] { ++chosen; });
  own.popup(w.field->mapToGlobal(QPoint(4, 4)));
  own.setActiveAction(item);
  QTest::keyClick(&own, Qt::Key_Return);
  auto* ownKey = new QShortcut(QKeySequence(Qt::Key_F7), w.field, nullptr, nullptr, Qt::WidgetShortcut);
  QObject::connect(ownKey, &QShortcut::activated, [&] { ++chosen; });
  QTest::keyClick(w.field, Qt::Key_F7);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(w.steps, 0);
}

// An Alt chord reaching a widget was no mnemonic of the window: it types
// nothing, into the field or any other widget, and leaves no field. A
// mnemonic still acts, and Ctrl+Alt (AltGr on some layouts) still types.
TEST(LeaveStepWays, AnAltChordThatIsNoMnemonicTypesNothing) {
  for (const char* text : {"no", "yes"}) {
    SCOPED_TRACE(text);
    Window w(text);
    QTest::keyClick(w.field, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w.field->text().toStdString(), text);
    EXPECT_EQ(w.steps, 0);
  }
  Window w("yes");
  auto* edit = new QLineEdit(w.window.get());
  auto* text = new QTextEdit(w.window.get());
  auto* editable = new QComboBox(w.window.get());
  editable->setEditable(true);
  auto* typing = new TypingWidget(w.window.get());
  w.combo->addItem(QStringLiteral("k"));
  auto* mnemonic = new QPushButton(QStringLiteral("&A.动作"), w.window.get());
  for (QWidget* c : std::initializer_list<QWidget*>{edit, text, editable, typing, mnemonic})
    w.window->layout()->addWidget(c);
  QObject::connect(mnemonic, &QPushButton::clicked, [&] { ++w.acted; });
  w.window->adjustSize();
  QApplication::processEvents();
  const struct {
    const char* name;
    QWidget* widget;
    std::function<QString()> text;
  } targets[] = {
      {"the field", w.field, [&] { return w.field->text(); }},
      {"a line edit", edit, [&] { return edit->text(); }},
      {"a text edit", text, [&] { return text->toPlainText(); }},
      {"an editable drop-down", editable, [&] { return editable->currentText(); }},
      {"a drop-down that searches by letter", w.combo, [&] { return w.combo->currentText(); }},
      {"a spin box", w.spin, [&] { return w.spin->text(); }},
      {"a widget that takes typed characters", typing, [&] { return typing->typed; }},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    t.widget->setFocus();
    const std::string before = t.text().toStdString();
    const int steps = w.steps;
    QTest::keyClick(t.widget, Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(t.widget, Qt::Key_5, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(t.text().toStdString(), before);
    EXPECT_EQ(w.steps, steps) << "the chord leaves no field";
  }

  edit->setFocus();
  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Q, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(edit->text().toStdString(), "@");
  QTest::keyClick(typing, Qt::Key_K);
  EXPECT_EQ(typing->typed.toStdString(), "k");

  w.field->setFocus();
  QApplication::processEvents();
  const int steps = w.steps;
  QTest::keyClick(w.field, Qt::Key_A, Qt::AltModifier);
  QTest::qWait(250);  // a mnemonic clicks its button a moment after
  EXPECT_EQ(w.acted, 1);
  EXPECT_EQ(w.steps, steps + 1) << "the mnemonic left the field";
}

}  // namespace
