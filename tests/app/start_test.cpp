/*
 * Tests how the program starts. It maps the first byte of the argument to a start mode and a lock
 * name, and runStartMode runs each mode only while holding that mode's instance lock. A mode's
 * exception or a missing install directory is shown as a box. StartWatcher watches startProgram
 * run in this process, and the built program also runs as child processes whose locks are read
 * from /proc/locks. The lock tests point XDG_RUNTIME_DIR at a temporary directory so their lock
 * files do not meet those of other runs.
 */
#include "app/start_mode.h"
#include "app/zemb_form.h"
#include "app/zemb_start.h"
#include "data/system/message_form.h"
#include "data/system/meter.h"
#include "data/system/meter_form.h"
#include "platform/os/instance_lock.h"
#include "platform/ui/program_style.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"

#include <QApplication>
#include <QStyle>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using zemb::StartMode;

// Only the first byte decides: "Yx 2002" is Year, " Y" is Main because it starts with a space, and
// lower-case "y" and "p" are Main.
TEST(StartMode, OnlyTheFirstByteCountsAndCaseMatters) {
  struct Case {
    const char* arg;
    StartMode mode;
  } cases[] = {
      {"", StartMode::Main},      {"Y", StartMode::Year},   {"Yx 2002", StartMode::Year},
      {"y", StartMode::Main},     {"P", StartMode::Remote}, {"PY", StartMode::Remote},
      {"p", StartMode::Main},     {"X", StartMode::Main},   {" Y", StartMode::Main},
  };
  for (const auto& c : cases) EXPECT_EQ(zemb::startModeOf(c.arg), c.mode) << c.arg;
  EXPECT_EQ(zemb::lockNameOf(StartMode::Main), "ZEMB");
  EXPECT_EQ(zemb::lockNameOf(StartMode::Year), "ZEMBYEAR");
  EXPECT_EQ(zemb::lockNameOf(StartMode::Remote), "ZEMBREMOTE");
}

// Records which mode ran and whether its lock was held while it ran.
struct Recorder {
  std::vector<std::string> ran;
  // Each runner records its name and then tries to take its own mode's lock. If that try fails,
  // runStartMode was holding the lock while the runner ran.
  zemb::ModeRunners runners() {
    auto record = [this](const char* name, std::string_view lock) {
      return [this, name, lock] {
        ran.push_back(name);
        EXPECT_FALSE(os::InstanceLock::tryAcquire(lock)) << name << " ran without its lock";
      };
    };
    // The three runners are given in the order of the members of zemb::ModeRunners: main, year,
    // remote.
    return {record("main", os::kLockMain), record("year", os::kLockYear),
            record("remote", os::kLockRemote)};
  }
};

TEST(StartZemb, ASecondStartOfAModeEndsAtOnceWhileOtherModesRun) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().toStdString());
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  Recorder rec;

  // The test holds the main lock itself, so a main start must return 0 without running, beeping or
  // showing anything.
  auto held = os::InstanceLock::tryAcquire(os::kLockMain);
  ASSERT_TRUE(held);
  EXPECT_EQ(zemb::runStartMode(StartMode::Main, rec.runners()), 0);
  EXPECT_TRUE(rec.ran.empty());
  EXPECT_EQ(seam.beeps, 0);
  EXPECT_TRUE(seam.events.empty());

  EXPECT_EQ(zemb::runStartMode(StartMode::Year, rec.runners()), 0);
  EXPECT_EQ(zemb::runStartMode(StartMode::Remote, rec.runners()), 0);
  EXPECT_EQ(rec.ran, (std::vector<std::string>{"year", "remote"}));
  // Each mode gives its lock back when it ends.
  EXPECT_TRUE(os::InstanceLock::tryAcquire(os::kLockYear));

  // Dropping the handle frees the main lock, so the next main start runs its runner.
  held.reset();
  EXPECT_EQ(zemb::runStartMode(StartMode::Main, rec.runners()), 0);
  EXPECT_EQ(rec.ran.back(), "main");
}

TEST(StartZemb, AnExceptionOfAModeIsShownAndTheExitCodeStaysZero) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().toStdString());
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // Only yearReport is set; the other runners stay empty because only the Year mode is started.
  zemb::ModeRunners r;
  r.yearReport = [] { throw std::runtime_error("disk full"); };
  EXPECT_EQ(zemb::runStartMode(StartMode::Year, r), 0);
  // The exception's text is shown once as a system error, and the exit code stays 0.
  ASSERT_EQ(seam.count(testsupport::SeamEvent::SystemError), 1);
  EXPECT_EQ(seam.lastText(), "disk full");
}

TEST(StartZemb, TheYearAndMailboxModesWithoutAnInstallDirectorySaySo) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().toStdString());
  // An empty configuration directory gives the program no install directory, so both modes only
  // show their notice.
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", tmp.path().toStdString());
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  const zemb::ModeRunners r = zemb::programRunners();
  EXPECT_EQ(zemb::runStartMode(StartMode::Year, r), 0);
  EXPECT_EQ(zemb::runStartMode(StartMode::Remote, r), 0);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
  EXPECT_TRUE(seam.events[0].text.contains(QStringLiteral("尚未设置安装目录")));
  EXPECT_TRUE(seam.events[1].text.contains(QStringLiteral("尚未设置安装目录")));
  // Each of the two notices comes with one beep.
  EXPECT_EQ(seam.beeps, 2);
}

// ---- the program's own start-up, in this process ----

// Watches the windows while the program's start-up runs: answers every modal
// box, noting its class and text, and once the main window shows (or a mode
// ended without one), hands it to `atMain`. Gives up after 20 seconds so that
// a box nobody answers fails the test instead of hanging it.
class StartWatcher {
 public:
  struct Box {
    QString className, caption, text;
  };
  std::vector<Box> boxes;
  std::function<void(QWidget&)> atMain;

  // The timer fires every 5 ms, but only inside the event loop that startProgram runs. So the
  // watcher must exist before startProgram is called.
  StartWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
    clock_.start();
  }

 private:
  void poll() {
    // One modal box is handled per poll. A TMessageForm is answered with OK after its text is
    // kept; any other modal is closed, and its text stays empty.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Box b{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}};
      if (auto* form = qobject_cast<TMessageForm*>(modal)) {
        b.text = form->messageText;
        form->OKButton->click();
      } else {
        modal->close();
      }
      boxes.push_back(b);
      return;
    }
    // Once the main window is visible, the timer is stopped before atMain runs, so the windows
    // atMain opens are not polled. Closing the window and quitting the application ends
    // startProgram's event loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<zemb::TZEMBForm*>(w) && w->isVisible()) {
        timer_.stop();
        if (atMain) atMain(*w);
        w->close();
        QApplication::quit();
        return;
      }
    // After 20000 ms with neither a box nor a main window, the test fails and every window is
    // closed, so the run ends instead of hanging.
    if (clock_.elapsed() > 20000) {
      timer_.stop();
      ADD_FAILURE() << "the start-up showed no main window and no box";
      for (QWidget* w : QApplication::topLevelWidgets()) w->close();
      QApplication::quit();
    }
  }
  QTimer timer_;
  QElapsedTimer clock_;
};

// The start-up path of the program itself (what main runs) in every mode:
// the boxes shown are the system's own TMessageForm and the progress meter
// is a TMeterForm, never the plain toolkit dialogs.
TEST(StartZemb, TheProgramsStartUpInstallsTheSystemsOwnBoxesInEveryMode) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv run("XDG_RUNTIME_DIR", tmp.path().toStdString());
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", tmp.path().toStdString());  // no install directory
  testsupport::ScriptedSeam scripted;
  ui::ScopedSeam restoreAfterwards(scripted);

  // startProgram replaces the application style; the old style is kept here and restored at the
  // end of the test.
  const QString styleBefore = QApplication::style()->name();
  StartWatcher main;
  QString meterClass;
  bool meterOnTop = false;
  bool programStyle = false;
  main.atMain = [&](QWidget&) {
    programStyle = dynamic_cast<ui::ProgramStyle*>(QApplication::style()) != nullptr;
    // A meter is built while the main window is up. Its window is then found among the visible
    // top-level widgets by its caption, and its class and stays-on-top flag are read.
    meter m(100, 120, 540, 300, QStringLiteral("正在转出数据..."), 10);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("正在转出数据...")) {
        meterClass = QString::fromLatin1(w->metaObject()->className());
        meterOnTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      }
  };
  // An empty argument starts the main mode.
  EXPECT_EQ(zemb::startProgram(""), 0);
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].className, "TMessageForm");
  EXPECT_EQ(main.boxes[0].caption, QStringLiteral("提示信息"));
  EXPECT_TRUE(main.boxes[0].text.contains(QStringLiteral("尚未设置安装目录"))) << main.boxes[0].text.toStdString();
  EXPECT_EQ(meterClass, "TMeterForm");
  EXPECT_TRUE(meterOnTop);
  EXPECT_TRUE(programStyle);

  // The Y and P modes end after their one notice and show no main window.
  for (const char* mode : {"Y", "P"}) {
    StartWatcher single;
    EXPECT_EQ(zemb::startProgram(mode), 0);
    ASSERT_EQ(single.boxes.size(), 1u) << mode;
    EXPECT_EQ(single.boxes[0].className, "TMessageForm") << mode;
    EXPECT_TRUE(single.boxes[0].text.contains(QStringLiteral("尚未设置安装目录"))) << mode;
  }
  // Nothing the scripted seam would have caught: the program's own seam answered.
  EXPECT_TRUE(scripted.events.empty());
  EXPECT_EQ(scripted.beeps, 0);
  QApplication::setStyle(styleBefore);
}

// ---- the program itself, run as a child process ----

// True once some process holds a lock on the file (seen in /proc/locks by
// the file's inode), without touching the lock.
bool lockHeld(const QString& lockFile) {
  // The lock file's inode is the key. Lines of /proc/locks hold MAJOR:MINOR:INODE, so inode 1234
  // gives the needle ":1234 ", and only FLOCK lines count. A missing lock file or an unreadable
  // /proc/locks counts as no lock.
  struct stat st;
  if (::stat(QFile::encodeName(lockFile).constData(), &st) != 0) return false;
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QByteArray needle = ":" + QByteArray::number(qulonglong(st.st_ino)) + " ";
  for (const QByteArray& line : locks.readAll().split('\n'))
    if (line.contains("FLOCK") && line.contains(needle)) return true;
  return false;
}

// Polls every 50 ms for up to 20 s. It returns false at once if the holder has already exited,
// since a dead process can never take the lock.
bool waitForLock(const QString& lockFile, QProcess& holder) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000) {
    if (lockHeld(lockFile)) return true;
    if (holder.state() == QProcess::NotRunning) return false;
    QThread::msleep(50);
  }
  return false;
}

QProcessEnvironment childEnvironment(const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir + "/run");
  env.insert("XDG_CONFIG_HOME", dir + "/config");
  // The offscreen platform lets the child run with no display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// Does nothing if the process has already ended; otherwise kills it and waits up to 10 s.
void stop(QProcess& p) {
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(10000);
  }
}

TEST(ZembProgram, ASecondInstanceEndsSilentlyAndTheLockDiesWithItsHolder) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  ASSERT_TRUE(QDir(tmp.path()).mkpath("run"));
  // The run directory is owner-only, as an XDG runtime directory is.
  ASSERT_TRUE(QFile::setPermissions(tmp.path() + "/run", QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner));
  const QString program = QStringLiteral(ZEMB_PROGRAM);

  QProcess first;
  first.setProcessEnvironment(childEnvironment(tmp.path()));
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  // The second instance starts only after the first really holds ZEMB.lock, so the second cannot
  // win the race for it.
  ASSERT_TRUE(waitForLock(tmp.path() + "/run/ZEMB.lock", first));

  QProcess second;
  second.setProcessEnvironment(childEnvironment(tmp.path()));
  // The argument "x" is neither 'Y' nor 'P', so this is a second start of the main mode.
  second.start(program, {"x"});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  // The second instance ended on its own, with code 0 and no output, and the first instance is
  // still running.
  EXPECT_TRUE(first.state() != QProcess::NotRunning);

  // The yearly-report mode has a lock of its own and starts beside it.
  QProcess year;
  year.setProcessEnvironment(childEnvironment(tmp.path()));
  year.start(program, {"Y"});
  ASSERT_TRUE(year.waitForStarted());
  EXPECT_TRUE(waitForLock(tmp.path() + "/run/ZEMBYEAR.lock", year));
  stop(year);

  // A holder that dies leaves the lock free.
  first.kill();
  ASSERT_TRUE(first.waitForFinished(10000));
  // Once the holder is killed, its lock is free even though the lock file stays. The test points
  // its own runtime directory at the children's directory and takes the lock there.
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", (tmp.path() + "/run").toStdString());
  EXPECT_TRUE(os::InstanceLock::tryAcquire(os::kLockMain));
}

}  // namespace
