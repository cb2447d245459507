/*
 * Checks the per-name single-instance lock: lock files live in XDG_RUNTIME_DIR, a name held by a
 * child process cannot be taken by the parent, other names can be, and a name becomes free again
 * when its holder dies or its object is destroyed. Unknown or malformed names are refused, and
 * without XDG_RUNTIME_DIR the lock directory lies under /tmp.
 */
#include "platform/os/instance_lock.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(InstanceLock, OneHolderPerNameUntilItDies) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().toStdString());

  // The child writes to toParent whether it got the lock, then blocks reading toChild, so every
  // check until the parent writes "go" runs while the child holds the main lock.
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Takes the lock, reports, waits for the word and exits without releasing.
    auto lock = os::InstanceLock::tryAcquire(os::kLockMain);
    char c = lock ? '1' : '0';
    if (::write(toParent[1], &c, 1) != 1) ::_exit(2);
    if (::read(toChild[0], &c, 1) < 0) ::_exit(2);
    ::_exit(0);
  }
  char got = 0;
  ASSERT_EQ(::read(toParent[0], &got, 1), 1);
  ASSERT_EQ(got, '1');

  EXPECT_FALSE(os::InstanceLock::tryAcquire(os::kLockMain));
  auto year = os::InstanceLock::tryAcquire(os::kLockYear);
  auto remote = os::InstanceLock::tryAcquire(os::kLockRemote);
  EXPECT_TRUE(year);
  EXPECT_TRUE(remote);
  // The lock is not re-entrant: a second acquire in the same process fails while the object for
  // the first is alive.
  EXPECT_FALSE(os::InstanceLock::tryAcquire(os::kLockYear));  // held here already

  char go = 'x';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);

  // The child exited without releasing, so the main lock being free shows that a holder's death
  // ends its hold.
  auto main = os::InstanceLock::tryAcquire(os::kLockMain);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->path(), tmp.path().toStdString() + "/ZEMB.lock");
  year.reset();
  EXPECT_TRUE(os::InstanceLock::tryAcquire(os::kLockYear));  // released with its object
}

TEST(InstanceLock, RefusesOtherNamesAndForeignDirectories) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().toStdString());
  // An empty name, the lowercase form, a name holding a path and a name not in the set are all
  // refused.
  for (const char* name : {"", "zemb", "../ZEMB", "OTHER"})
    EXPECT_FALSE(os::InstanceLock::tryAcquire(name)) << name;

  // Without XDG_RUNTIME_DIR a private directory under /tmp is used.
  ::unsetenv("XDG_RUNTIME_DIR");
  std::string dir = os::runtimeDir();
  ASSERT_FALSE(dir.empty());
  // rfind with start 0 is a starts-with check on "/tmp/".
  EXPECT_EQ(dir.rfind("/tmp/", 0), 0u);
  EXPECT_TRUE(os::InstanceLock::tryAcquire(os::kLockRemote));
}

}  // namespace
