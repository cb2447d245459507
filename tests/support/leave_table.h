#pragma once
// Leaving a window by its close button, by Esc and by Return on the focused
// close button (on a window that has none, by Esc and then Return on its
// focused OK), compared: each way runs on a fresh installation and must
// leave the same outcome (the boxes and questions through the message seam,
// whether the window stayed open, every file under the compared directory
// byte for byte, the requests a server received, what the opening call
// returned).
#include "support/scripted_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

enum class LeaveBy { CloseButton, Escape, ReturnOnCloseButton };

inline const char* nameOf(LeaveBy by) {
  return by == LeaveBy::CloseButton ? "close button" : by == LeaveBy::Escape ? "Esc" : "Return on the close button";
}

struct LeaveOutcome {
  QStringList shown;                    // boxes and questions, in order
  bool keptOpen = false;                // the first leave left the window open
  bool reached = false;                 // the window was shown at all
  std::map<QString, QByteArray> files;  // every file under the compared root
  QList<QByteArray> requests;           // what a server received
  QString result;                       // what the opening call returned
  bool operator==(const LeaveOutcome&) const = default;
};

inline std::string describe(const LeaveOutcome& o) {
  std::ostringstream s;
  s << "reached " << o.reached << ", kept open " << o.keptOpen << ", result \"" << o.result.toStdString()
    << "\", shown [" << o.shown.join(" | ").toStdString() << "], " << o.requests.size() << " requests, "
    << o.files.size() << " files";
  return s.str();
}

// The files that differ between two outcomes, for a failure message.
inline std::string filesDiffering(const LeaveOutcome& a, const LeaveOutcome& b) {
  std::string out;
  for (const auto& [path, bytes] : a.files) {
    const auto it = b.files.find(path);
    if (it == b.files.end()) out += " only-first:" + path.toStdString();
    else if (it->second != bytes) out += " differs:" + path.toStdString();
  }
  for (const auto& [path, bytes] : b.files)
    if (!a.files.count(path)) out += " only-second:" + path.toStdString();
  return out;
}

struct LeaveRow {
  std::string name;
  const char* windowClass;   // the window left (it or a subclass is the active modal window)
  std::deque<bool> answers;  // the seam's answers, first leave first (true: the first button)
  // Typing done before leaving; may be empty.
  std::function<void(QWidget*)> before;
  // The window's close button; an empty function: the title bar's close.
  std::function<QAbstractButton*(QWidget*)> closeButton;
  // The button that closes a window still open after two leaves (its OK);
  // may be empty. The way of Return on the close button presses Return on
  // it, focused; the other ways click it.
  std::function<QAbstractButton*(QWidget*)> finish;
  // Acts on a window shown before the one left (a period dialog on the
  // way); true when it did.
  std::function<bool(QWidget*)> pass;
};

inline void leaveOnce(QWidget* w, const LeaveRow& row, LeaveBy by) {
  QAbstractButton* button = row.closeButton ? row.closeButton(w) : nullptr;
  if (by == LeaveBy::CloseButton) {
    if (button) button->click();
    else w->close();
    return;
  }
  if (by == LeaveBy::ReturnOnCloseButton && button) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    return;
  }
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != w) target = w;
  QTest::keyClick(target, Qt::Key_Escape);
}

// One leave in progress; the timer that waits for the window stops when
// the opening call has returned.
struct LeaveRun {
  LeaveRow row;
  LeaveBy by;
  LeaveOutcome out;
  bool over = false;
};

// Waits for the row's window (passing windows on the way), then leaves it:
// once, again when it stayed open, then the row's finish.
inline void leaveWhenShown(std::shared_ptr<LeaveRun> run, int tries = 500) {
  QTimer::singleShot(tries == 500 ? 0 : 10, [run, tries] {
    if (run->over) return;
    const LeaveRow& row = run->row;
    QWidget* m = QApplication::activeModalWidget();
    if (m && m->isVisible() && m->inherits(row.windowClass)) {
      run->out.reached = true;
      QPointer<QWidget> w = m;
      // Active, as the window manager makes a window that opens: the keys
      // go to its focus. (QTest counts a window as active while its owner
      // is, so the window's own activation is waited for.)
      m->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([m] { return m->isActiveWindow(); })) << row.name;
      if (row.before) row.before(w);
      leaveOnce(w, row, run->by);
      if (w && w->isVisible()) {
        run->out.keptOpen = true;
        leaveOnce(w, row, run->by);
      }
      if (w && w->isVisible() && row.finish) {
        QAbstractButton* ok = row.finish(w);
        if (run->by == LeaveBy::ReturnOnCloseButton) {
          ok->setFocus();
          QTest::keyClick(ok, Qt::Key_Return);
        } else {
          ok->click();
        }
      }
      if (w && w->isVisible()) {
        ADD_FAILURE() << row.name << ": still open after leaving by " << nameOf(run->by);
        w->hide();
      }
      return;
    }
    if (m && m->isVisible() && row.pass && row.pass(m)) return leaveWhenShown(run, 500);
    if (tries > 0) return leaveWhenShown(run, tries - 1);
    ADD_FAILURE() << row.name << ": no " << row.windowClass << " but "
                  << (m ? m->metaObject()->className() : "none");
  });
}

// Every file under root, by its path relative to root; root itself, where a
// file names it, reads "<root>" (each way runs in a directory of its own).
inline std::map<QString, QByteArray> filesUnder(const QString& root) {
  std::map<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  const QDir base(root);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
      files[base.relativeFilePath(path)] = f.readAll().replace(root.toUtf8(), QByteArrayLiteral("<root>"));
  }
  return files;
}

// Runs open (it shows the row's window modally and returns when all that
// follows it is done), leaving the window by the way given.
inline LeaveOutcome leaveOutcome(const LeaveRow& row, LeaveBy by, ScriptedSeam& seam,
                                 const std::function<QString()>& open, const QString& root,
                                 const std::function<QList<QByteArray>()>& requests = {}) {
  auto run = std::make_shared<LeaveRun>(LeaveRun{row, by, {}, false});
  seam.answers = row.answers;
  const std::size_t before = seam.events.size();
  leaveWhenShown(run);
  const QString result = open();
  run->over = true;
  LeaveOutcome out = run->out;
  out.result = result;
  for (std::size_t i = before; i < seam.events.size(); ++i)
    if (seam.events[i].kind == SeamEvent::Information || seam.events[i].kind == SeamEvent::Question)
      out.shown << seam.events[i].text;
  out.files = filesUnder(root);
  if (requests) out.requests = requests();
  return out;
}

// Leaves every case's window by its close button, then by Esc and by Return
// on the focused close button, and expects the same outcome each way. A
// case holds its row, and may hold a check every way's outcome must pass;
// outcome(case, way) opens the case's window on a fresh scene.
template <class Case, class Outcome>
void expectEveryWayOutAsTheCloseButton(const std::vector<Case>& cases, Outcome outcome) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.name);
    const LeaveOutcome byButton = outcome(c, LeaveBy::CloseButton);
    EXPECT_TRUE(byButton.reached);
    if (c.check) c.check(byButton);
    for (LeaveBy by : {LeaveBy::Escape, LeaveBy::ReturnOnCloseButton}) {
      const LeaveOutcome other = outcome(c, by);
      if (c.check) c.check(other);
      EXPECT_EQ(other, byButton) << nameOf(by) << ": " << describe(other) << "\nclose button: " << describe(byButton)
                                 << "\nfiles:" << filesDiffering(other, byButton);
    }
  }
}

}  // namespace testsupport
