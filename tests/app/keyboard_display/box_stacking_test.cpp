// Message boxes on a real display (Xvfb with openbox), read from the window
// manager's stacking order: a box stands in front of every window of the
// program, the always-on-top ones (the check viewer "不平公式浏览", the
// print dialog "数据打印") included, and belongs to the window the operator
// was working in, also when no window is active as it opens. It is not
// above every program: it never takes the always-on-top state, and with no
// always-on-top window of the program up, another program's window the
// operator activates goes over it.
#include "app/check_view/not_equ_view.h"
#include "data/grid/print_grid_form.h"
#include "data/system/message_form.h"
#include "data/system/messages.h"
#include "data/system/system_seam.h"
#include "platform/ui/message_seam.h"
#include "support/dbf_tables.h"
#include "support/display_hold.h"
#include "support/scoped_env.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using support::becomesActive;
using support::DisplayHold;

// The client windows as the window manager stacks them, bottom to top.
std::vector<xcb_window_t> stackingOrder() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return {};
  xcb_connection_t* c = x11->connection();
  const char* name = "_NET_CLIENT_LIST_STACKING";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
  if (!atom) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
  std::free(atom);
  std::vector<xcb_window_t> out;
  if (reply) {
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    out.assign(ids, ids + xcb_get_property_value_length(reply) / sizeof(xcb_window_t));
    std::free(reply);
  }
  return out;
}

// Where the window lies in the stacking order (-1: not managed yet).
long placeOf(const std::vector<xcb_window_t>& order, xcb_window_t window) {
  const auto it = std::find(order.begin(), order.end(), window);
  return it == order.end() ? -1 : it - order.begin();
}
long placeOf(const std::vector<xcb_window_t>& order, const QWidget* w) {
  return placeOf(order, static_cast<xcb_window_t>(w->winId()));
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// The 32-bit values of a property of window (atoms, windows).
std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type) {
  std::vector<std::uint32_t> out;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(c, name), type, 0, 1024), nullptr);
  if (reply) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    out.assign(values, values + xcb_get_property_value_length(reply) / sizeof(std::uint32_t));
    std::free(reply);
  }
  return out;
}

xcb_connection_t* programConnection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The window manager keeps w above every other program's windows: its
// _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
bool inAboveState(const QWidget* w) {
  xcb_connection_t* c = programConnection();
  if (!c) return false;
  const auto states = property(c, static_cast<xcb_window_t>(w->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
  return std::find(states.begin(), states.end(), atom(c, "_NET_WM_STATE_ABOVE")) != states.end();
}

// Asks the window manager, over connection c, to activate window as the
// operator does with a click on its task button (a pager's request, which
// no focus-stealing rule holds back).
void askToActivate(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom(c, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 2;  // from a pager: the operator asked for it
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

// The operator activates w, a window of the program; true once it is active.
bool operatorActivates(QWidget* w) {
  xcb_connection_t* c = programConnection();
  if (!c) return false;
  askToActivate(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, static_cast<xcb_window_t>(w->winId()));
  return becomesActive(w);
}

// A window of another program (as xmessage is): a connection of its own to
// the display, and none of the program's window group.
class OtherProgramWindow {
 public:
  OtherProgramWindow() : c_(xcb_connect(nullptr, nullptr)) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const std::uint32_t background = screen_->white_pixel;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 100, 100, 400, 300, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, &background);
    const char title[] = "xmessage";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(c_, window_);
    xcb_flush(c_);
  }
  ~OtherProgramWindow() {
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
    xcb_disconnect(c_);
  }
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

  xcb_window_t id() const { return window_; }

  // The operator activates it; true once it is the active window. The
  // request is made again every half second: one made while the window
  // manager is still taking the new window on may go unheard.
  bool activate() {
    if (!QTest::qWaitFor([&] { return placeOf(stackingOrder(), window_) >= 0; }, 3000)) return false;
    for (int tries = 0; tries < 10; ++tries) {
      askToActivate(c_, screen_->root, window_);
      if (QTest::qWaitFor(
              [&] {
                const auto active = property(c_, screen_->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
                return !active.empty() && active[0] == window_;
              },
              500))
        return true;
    }
    return false;
  }

 private:
  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
};

// True once box lies above every one of windows; waits for the window
// manager to have stacked it (about three seconds).
bool standsAbove(const QWidget* box, const std::vector<const QWidget*>& windows) {
  return QTest::qWaitFor(
      [&] {
        const auto order = stackingOrder();
        const long boxAt = placeOf(order, box);
        if (boxAt < 0) return false;
        for (const QWidget* w : windows)
          if (placeOf(order, w) < 0 || placeOf(order, w) > boxAt) return false;
        return true;
      },
      3000);
}

// The program's seam, noting which window was active as each box opened
// (and then running atBox).
class NotingSeam final : public ui::MessageSeam {
 public:
  explicit NotingSeam(ui::MessageSeam& boxes) : boxes_(boxes) {}
  void beep() override {}
  void information(const QString& caption, const QString& text) override {
    note();
    boxes_.information(caption, text);
  }
  bool question(const QString& caption, const QString& text, const QString& first, const QString& second) override {
    note();
    return boxes_.question(caption, text, first, second);
  }
  void systemError(const QString& caption, const QString& text) override {
    note();
    boxes_.systemError(caption, text);
  }
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override {
    return boxes_.openProgress(caption, maximum);
  }
  // The class of the window active as each box opened ("" where none was).
  std::vector<std::string> activeAtBox;
  std::function<void()> atBox;

 private:
  void note() {
    QWidget* active = QApplication::activeWindow();
    activeAtBox.emplace_back(active && active->isVisible() ? active->metaObject()->className() : "");
    if (atBox) atBox();
  }
  ui::MessageSeam& boxes_;
};

// Once a box (the dialog of the class named) is the active modal window,
// runs check on it and presses Return, as the operator does. A box that
// never becomes active is checked and closed all the same.
void whenBoxUp(const char* className, std::function<void(QWidget*)> check, int tries = 500) {
  QTimer::singleShot(tries == 500 ? 0 : 10, [=] {
    auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool up = m && m->inherits(className) && m->isVisible();
    if (up && QApplication::activeWindow() == m) {
      check(m);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Return);
      return;
    }
    if (tries > 0) return whenBoxUp(className, check, tries - 1);
    ADD_FAILURE() << "no active " << className;
    if (up) {
      check(m);
      m->reject();
    }
  });
}

// By the keyboard: in the data-entry window the check viewer is up; Alt+P
// prints from it, Return in "数据打印" prints to a PDF (no printer here),
// and the box telling where the file went opens as the print dialog has
// just gone and the window manager has not yet handed the keyboard on (the
// display is held from the Return until the box opens), so that no window
// is active.
TEST(BoxStacking, TheBoxAfterPrintingFromTheCheckViewerStandsAboveIt) {
  QTemporaryDir home;
  testsupport::ScopedEnv homeEnv("HOME", home.path().toStdString());
  const std::string table = home.path().toStdString() + "/EQU.DBF";
  testsupport::writeDbf(table, {{"XM", 'C', 10}, {"XXXX", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"unit", "100"}, {"formula", "L1=L2+L3"}});
  NotingSeam noting(systemSeam());
  ui::ScopedSeam scope{noting};
  DisplayHold display;
  noting.atBox = [&] { display.release(); };

  QWidget main;
  main.setWindowTitle(QStringLiteral("报表处理"));
  main.resize(800, 600);
  main.show();
  ASSERT_TRUE(becomesActive(&main));

  QPointer<QWidget> boxOwner;
  bool aboveAll = false, boxClosed = false;
  QDialog input(&main);  // the data-entry window, modal as it runs
  input.setWindowTitle(QStringLiteral("数据录入"));
  input.resize(700, 500);
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(becomesActive(&input));
    ASSERT_TRUE(zemb::showNotEQU(table, &input));
    QPointer<zemb::TViewNotEQUForm> viewer = zemb::ViewNotEQUForm;
    ASSERT_TRUE(becomesActive(viewer));
    whenBoxUp("TPrintGridForm", [&](QWidget*) { display.hold(); });  // Return: print
    whenBoxUp("TMessageForm", [&](QWidget* box) {
      boxOwner = box->parentWidget();
      aboveAll = standsAbove(box, {&main, &input, viewer});
      QTimer::singleShot(0, [&] { boxClosed = true; });
    });
    // The mnemonic presses the button a moment later; the print and the box
    // follow in their own event loops.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxClosed; }, 10000));
    if (viewer) viewer->close();
    input.accept();
  });
  input.exec();

  ASSERT_EQ(noting.activeAtBox.size(), 1u);
  EXPECT_EQ(noting.activeAtBox[0], "") << "a window was active as the box opened";
  EXPECT_TRUE(aboveAll) << "the box lies under a window of the program";
  EXPECT_TRUE(boxOwner && boxOwner->inherits("zemb::TViewNotEQUForm")) << "the box does not belong to the viewer";
}

// A box from the always-on-top print dialog while it is active, through
// the program's seam and the plain Qt seam: above the dialog, owned by it.
TEST(BoxStacking, ABoxFromTheActivePrintDialogStandsAboveIt) {
  const struct {
    const char* name;
    ui::MessageSeam& seam;
    const char* boxClass;
  } seams[] = {{"program", systemSeam(), "TMessageForm"}, {"Qt", ui::qtSeam(), "QMessageBox"}};
  for (const auto& s : seams) {
    SCOPED_TRACE(s.name);
    ui::ScopedSeam scope{s.seam};
    QWidget main;
    main.setWindowTitle(QStringLiteral("报表处理"));
    main.resize(800, 600);
    main.show();
    ASSERT_TRUE(becomesActive(&main));
    TPrintGridForm print(&main);
    QPointer<QWidget> boxOwner;
    bool aboveAll = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(becomesActive(&print));
      whenBoxUp(s.boxClass, [&](QWidget* box) {
        boxOwner = box->parentWidget();
        aboveAll = standsAbove(box, {&main, &print});
      });
      showInfo(QStringLiteral("打印失败!"));
      print.reject();
    });
    print.exec();
    EXPECT_TRUE(aboveAll) << "the box lies under a window of the program";
    EXPECT_EQ(boxOwner, &print);
  }
}

// The boxes a window can open, through the program's seam and the plain Qt
// seam, with the class of the box each shows.
struct BoxKind {
  const char* name;
  ui::MessageSeam& seam;
  const char* boxClass;
  std::function<void()> open;
};
std::vector<BoxKind> boxKinds() {
  return {
      {"提示信息", systemSeam(), "TMessageForm", [] { showInfo(QStringLiteral("此表无基层表!")); }},
      {"question", systemSeam(), "TMessageForm",
       [] { askConfirm(QStringLiteral("计算所有填报单位的数据吗?"), QStringLiteral("是"), QStringLiteral("否")); }},
      {"error box", systemSeam(), "QMessageBox", [] { showError(QStringLiteral("读文件错")); }},
      {"Qt seam", ui::qtSeam(), "QMessageBox", [] { showInfo(QStringLiteral("此表无基层表!")); }},
  };
}

// In the data-entry window the check viewer is up, always on top, over the
// window; the operator works on in the data-entry window, which opens a box:
// the box is the data-entry window's, stands above the viewer as above
// every window of the program, and has not the always-on-top state.
TEST(BoxStacking, ABoxFromTheDataEntryWindowStandsAboveTheCheckViewerOverIt) {
  QTemporaryDir home;
  testsupport::ScopedEnv homeEnv("HOME", home.path().toStdString());
  const std::string table = home.path().toStdString() + "/EQU.DBF";
  for (const BoxKind& kind : boxKinds()) {
    SCOPED_TRACE(kind.name);
    testsupport::writeDbf(table, {{"XM", 'C', 10}, {"XXXX", 'C', 40}},
                          std::vector<std::vector<std::string>>{{"unit", "100"}, {"formula", "L1=L2+L3"}});
    ui::ScopedSeam scope{kind.seam};
    QWidget main;
    main.setWindowTitle(QStringLiteral("报表处理"));
    main.resize(800, 600);
    main.show();
    ASSERT_TRUE(becomesActive(&main));

    QPointer<QWidget> boxOwner;
    bool aboveAll = false, aboveState = true, seen = false;
    QDialog input(&main);  // the data-entry window, modal as it runs
    input.setWindowTitle(QStringLiteral("数据录入"));
    input.resize(700, 500);
    QTimer::singleShot(0, [&] {
      QPointer<zemb::TViewNotEQUForm> viewer;
      [&] {
        ASSERT_TRUE(becomesActive(&input));
        ASSERT_TRUE(zemb::showNotEQU(table, &input));
        viewer = zemb::ViewNotEQUForm;
        ASSERT_TRUE(becomesActive(viewer));
        ASSERT_TRUE(operatorActivates(&input));
        ASSERT_TRUE(standsAbove(viewer, {&main, &input})) << "the viewer is not over the data-entry window";
        whenBoxUp(kind.boxClass, [&](QWidget* box) {
          seen = true;
          boxOwner = box->parentWidget();
          aboveAll = standsAbove(box, {&main, &input, viewer});
          aboveState = inAboveState(box);
        });
        kind.open();
      }();
      if (viewer) viewer->close();
      input.accept();
    });
    input.exec();

    EXPECT_TRUE(seen) << "no box";
    EXPECT_EQ(boxOwner, &input) << "the box is not the data-entry window's";
    EXPECT_TRUE(aboveAll) << "the box lies under a window of the program";
    EXPECT_FALSE(aboveState) << "the box stays above every program";
  }
}

// No always-on-top window of the program is up: the operator activates a
// window of another program while a box of the main window is up, and
// that window goes over the box as over the main window.
TEST(BoxStacking, AnotherProgramActivatedGoesOverABoxWithNoAlwaysOnTopWindowUp) {
  for (const BoxKind& kind : boxKinds()) {
    SCOPED_TRACE(kind.name);
    ui::ScopedSeam scope{kind.seam};
    QWidget main;
    main.setWindowTitle(QStringLiteral("报表处理"));
    main.resize(800, 600);
    main.show();
    ASSERT_TRUE(becomesActive(&main));

    bool seen = false, otherActive = false, otherOver = false, aboveState = true;
    whenBoxUp(kind.boxClass, [&](QWidget* box) {
      seen = true;
      ASSERT_TRUE(standsAbove(box, {&main}));
      OtherProgramWindow other;
      otherActive = other.activate();
      otherOver = QTest::qWaitFor(
          [&] {
            const auto order = stackingOrder();
            return placeOf(order, other.id()) > placeOf(order, box) && placeOf(order, box) >= 0;
          },
          3000);
      aboveState = inAboveState(box);
    });
    kind.open();

    EXPECT_TRUE(seen) << "no box";
    EXPECT_TRUE(otherActive) << "the other program's window was not activated";
    EXPECT_TRUE(otherOver) << "the other program's active window lies under the box";
    EXPECT_FALSE(aboveState) << "the box stays above every program";
  }
}

}  // namespace
