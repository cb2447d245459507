// The harnesses' own file work while a timer signal, caught without
// SA_RESTART as the fuzzer catches its own, keeps breaking off system
// calls: every copy, write and read is done whole, and none stops the run.
#include "fuzz/fuzz_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/time.h>

namespace {

// A timer signal every 100 microseconds for the life of the scope.
class InterruptingTimer {
 public:
  InterruptingTimer() {
    struct sigaction onTimer {};
    onTimer.sa_handler = [](int) {};
    sigemptyset(&onTimer.sa_mask);
    onTimer.sa_flags = 0;  // no SA_RESTART: a slow call returns EINTR
    sigaction(SIGALRM, &onTimer, &old_);
    const itimerval every{{0, 100}, {0, 100}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~InterruptingTimer() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
};

TEST(HarnessFiles, ASignalBreakingOffTheirFileWorkFailsNoRun) {
  const std::string from = fuzzing::freshDirectory("interrupted-master");
  std::filesystem::create_directories(from + "/2002/A20101/01");
  // Files of a few megabytes: the kernel copies them in slices the signal
  // breaks off.
  std::string bytes(3 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  for (const char* name : {"/2002/TABLIST.DBF", "/2002/A20101/01/SDATA.DBF", "/2002/A20101/01/SSELE.DBF"})
    ASSERT_TRUE(fuzzing::writeFile(from + name, bytes));
  const auto master = fuzzing::snapshot(from);

  InterruptingTimer timer;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const std::string root = fuzzing::freshDirectory("interrupted");
    fuzzing::copyTree(from, root + "/install");
    EXPECT_EQ(fuzzing::snapshot(root + "/install"), master);
    fuzzing::copyFile(from + "/2002/TABLIST.DBF", root + "/TABLIST.DBF");
    EXPECT_EQ(fuzzing::readFile(root + "/TABLIST.DBF"), bytes);
    ASSERT_TRUE(fuzzing::writeFile(root + "/written", bytes));
    EXPECT_EQ(fuzzing::readFile(root + "/written"), bytes);
  }
}

}  // namespace
