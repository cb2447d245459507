#pragma once
// Acting on a modal dialog from a test: the dialog's exec blocks the test,
// so the action is queued and runs once the dialog of the type asked for is
// the active modal widget, looking again every 10 ms (about five seconds).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

template <typename W>
void whenModal(std::function<void(W*)> act, int tries = 500) {
  QTimer::singleShot(tries == 500 ? 0 : 10, [act, tries] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) return act(w);
    if (tries > 0) return whenModal<W>(act, tries - 1);
    QWidget* m = QApplication::activeModalWidget();
    ADD_FAILURE() << "no modal " << W::staticMetaObject.className() << " but "
                  << (m ? m->metaObject()->className() : "none");
  });
}

}  // namespace testsupport
