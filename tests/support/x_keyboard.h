#pragma once
// The keyboard as the X server types it, and the window the window manager
// holds active (_NET_ACTIVE_WINDOW): keys go through xdotool (the XTEST
// extension) to the window that has the X focus, not to a widget the test
// names, so they land where an operator's keys would. Only for test folders
// that link xcb and run on the display.
#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace support {

// The window _NET_ACTIVE_WINDOW names (0: none, or no window manager).
inline std::uint32_t activeXWindow() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return 0;
  xcb_connection_t* c = x11->connection();
  const char* name = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  if (!atom) return 0;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  std::free(atom);
  std::uint32_t window = 0;
  if (reply && xcb_get_property_value_length(reply) >= 4)
    std::memcpy(&window, xcb_get_property_value(reply), sizeof window);
  std::free(reply);
  return window;
}

// Whether the window manager holds w active, and Qt has given it the
// keyboard, within 3 s.
inline bool activeOnTheDisplay(const QWidget* w) {
  return QTest::qWaitFor(
      [w] {
        return activeXWindow() == static_cast<std::uint32_t>(w->winId()) && QApplication::activeWindow() == w;
      },
      3000);
}

// Runs xdotool with args (e.g. {"key", "Return"}, {"type", "k"}); true when
// it ran and succeeded. The keys reach the program when its event loop runs.
inline bool xdotool(const QStringList& args) {
  return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

}  // namespace support
