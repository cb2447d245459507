#pragma once
// The X display as the window manager keeps it and as the X server types:
// the window held active (_NET_ACTIVE_WINDOW), a window's properties, and
// keys sent through xdotool (the XTEST extension) to the window that has the
// X focus, not to a widget the test names, so they land where an operator's
// keys would. Only for test folders that link xcb and run on the display.
#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace support {

namespace detail {

inline xcb_connection_t* programConnection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

inline xcb_atom_t netActiveWindow(xcb_connection_t* c) { return atom(c, "_NET_ACTIVE_WINDOW"); }

}  // namespace detail

// The 32-bit values of the property `name` of w's window (of any type);
// empty when it has none.
inline std::vector<std::uint32_t> windowProperty(const QWidget* w, const char* name) {
  std::vector<std::uint32_t> out;
  xcb_connection_t* c = detail::programConnection();
  if (!c) return out;
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      c, 0, static_cast<xcb_window_t>(w->winId()), detail::atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  if (reply && reply->format == 32) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    out.assign(values, values + xcb_get_property_value_length(reply) / sizeof(std::uint32_t));
  }
  std::free(reply);
  return out;
}

// The atom of a name (XCB_ATOM_NONE without a display).
inline std::uint32_t atomNamed(const char* name) {
  xcb_connection_t* c = detail::programConnection();
  return c ? detail::atom(c, name) : std::uint32_t{XCB_ATOM_NONE};
}

// The window _NET_ACTIVE_WINDOW names (0: none, or no window manager).
inline std::uint32_t activeXWindow() {
  xcb_connection_t* c = detail::programConnection();
  if (!c) return 0;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, detail::netActiveWindow(c), XCB_ATOM_WINDOW, 0, 1), nullptr);
  std::uint32_t window = 0;
  if (reply && xcb_get_property_value_length(reply) >= 4)
    std::memcpy(&window, xcb_get_property_value(reply), sizeof window);
  std::free(reply);
  return window;
}

// Whether the window manager holds w active and Qt has given it the
// keyboard (now; within 3 s).
inline bool isActiveOnTheDisplay(const QWidget* w) {
  return activeXWindow() == static_cast<std::uint32_t>(w->winId()) && QApplication::activeWindow() == w;
}
inline bool activeOnTheDisplay(const QWidget* w) {
  return QTest::qWaitFor([w] { return isActiveOnTheDisplay(w); }, 3000);
}

// The operator activates w, as with a click on its task button (a pager's
// request, which no focus-stealing rule holds back); true once it is active
// on the display. The request is made again every half second: one made
// while the window manager is still taking the window on may go unheard.
inline bool operatorActivates(const QWidget* w) {
  xcb_connection_t* c = detail::programConnection();
  if (!c) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(w->winId());
  event.type = detail::netActiveWindow(c);
  event.data.data32[0] = 2;  // from a pager: the operator asked for it
  event.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (int tries = 0; tries < 6; ++tries) {
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    if (QTest::qWaitFor([w] { return isActiveOnTheDisplay(w); }, 500)) return true;
  }
  return false;
}

// Runs xdotool with args (e.g. {"key", "Return"}, {"type", "k"}); true when
// it ran and succeeded. The keys reach the program when its event loop runs.
inline bool xdotool(const QStringList& args) {
  return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

}  // namespace support
