#pragma once
// Display tests on a real X display (Xvfb with a window manager): holding
// the display so that the window manager reads what several windows did in
// one go, and waiting for a window to be active with the keyboard. Only for
// test folders that link xcb and run on the display.
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace support {

// Holds the display: the other clients, the window manager among them,
// wait until it is let go.
class DisplayHold {
 public:
  void hold() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    connection_ = x11->connection();
    xcb_grab_server(connection_);
    xcb_flush(connection_);
  }
  void release() {
    if (!connection_) return;
    xcb_ungrab_server(connection_);
    xcb_flush(connection_);
    connection_ = nullptr;
  }
  ~DisplayHold() { release(); }

 private:
  xcb_connection_t* connection_ = nullptr;
};

// Whether w becomes the active window, with the keyboard, within 3 s.
inline bool becomesActive(QWidget* w) {
  return QTest::qWaitFor(
      [w] { return QApplication::activeWindow() == w && QGuiApplication::focusWindow() == w->windowHandle(); },
      3000);
}

}  // namespace support
