// Numbers read as whole numbers (getLong, f4long): the fraction is cut off and
// a value beyond long's range reads as the nearest long, never as whatever an
// overflowing conversion gives. The kept fuzzing inputs are a wide N field of
// 25 nines and a smaller damaged file with the same fault.
#include "dbf_test_util.h"
#include "platform/dbf/dbf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

std::string kept(const char* name) {
  return std::string(ZEMB_SOURCE_DIR) + "/fuzz/regressions/dbf/" + name;
}

TEST(WholeNumbers, ValuesBeyondLongAreClamped) {
  dbftest::TempDir dir;
  Code4 code;
  code.safety = 0;
  const FIELD4INFO fields[] = {{"N", 'N', 20, 0}, {"F", 'N', 8, 2}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("W.DBF").c_str(), fields);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* wide;
    const char* small;
    long wideLong, smallLong;
  };
  const Case cases[] = {
      {"90000000000000000000", "12.99", LONG_MAX, 12},
      {"-9990000000000000000", "-12.99", LONG_MIN, -12},
      {"9223372036854775807", "", LONG_MAX, 0},  // 2^63 as a double
      {"-1000000000000", "0.5", -1000000000000L, 0},
      {"", "-0.01", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide);
    d4appendStart(d);
    d4blank(d);
    ASSERT_EQ(d4field(d, "N")->assign(c.wide), 0);
    ASSERT_EQ(d4field(d, "F")->assign(c.small), 0);
    ASSERT_EQ(d4append(d), 0);
    EXPECT_EQ(d4field(d, "N")->getLong(), c.wideLong);
    EXPECT_EQ(f4long(d4field(d, "N")), c.wideLong);
    EXPECT_EQ(f4long(d4field(d, "F")), c.smallLong);
  }
  d4close(d);
}

TEST(WholeNumbers, KeptInputsReadWithoutFault) {
  for (const char* name : {"repro-getLong-N25.dbf", "min-getLong-ub"}) {
    SCOPED_TRACE(name);
    dbftest::TempDir dir;
    const std::string path = dir.file("K.DBF");
    ASSERT_TRUE(std::filesystem::copy_file(kept(name), path));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Code4 code;
    code.errOpen = 0;
    code.readOnly = 1;
    Data4* d = d4open(code, path.c_str());
    if (!d) continue;  // a file the engine refuses is fine too
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      for (int j = 1; j <= d4numFields(d); ++j) {
        Field4* f = d4fieldJ(d, j);
        const long v = f4long(f);
        if (std::string(name) == "repro-getLong-N25.dbf") {
          EXPECT_EQ(v, LONG_MAX);
        }
      }
    d4close(d);
  }
}

}  // namespace
