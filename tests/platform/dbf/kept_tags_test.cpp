// Tags kept beside their files (Code4::keepTags) are taken again only while
// the file is as it was when the tag was built.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

const TAG4INFO kTags[] = {{"BYCODE", "CODE", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

const std::vector<std::pair<std::string, double>> kRows = {{"B", 1}, {"A", 2}, {"D", 3}, {"C", 4}, {"A", 5}};

void makeTable(const std::string& path, const std::vector<std::pair<std::string, double>>& rows = kRows) {
  Code4 c;
  dbftest::quiet(c);
  d4close(dbftest::codesTable(c, path, rows));
}

// The file's records in the order of a tag on CODE, built with keeping on
// (keep) or from the records alone.
std::vector<long> order(const std::string& path, bool keep) {
  Code4 c;
  dbftest::quiet(c);
  c.keepTags = keep ? 1 : 0;
  Data4* d = d4open(c, path.c_str());
  EXPECT_NE(d, nullptr);
  if (!d) return {};
  EXPECT_NE(i4create(d, nullptr, kTags), nullptr);
  d4tagSelect(d, Tag4(*d, "BYCODE"));
  std::vector<long> out = dbftest::walkRecNos(d);
  d4close(d);
  return out;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string keptFile(const TempDir& dir, const std::string& name) { return dir.file("." + name + ".ord"); }

// A file written less than two seconds ago is not kept from: a change in the
// same clock tick could leave its times as they were.
void letTheFilesRest() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

TEST(DbfKeptTags, KeptOnlyForAFileAtRestAndTakenWithTheSameOrder) {
  TempDir dir;
  const std::string path = dir.file("REST.DBF");
  makeTable(path);
  const std::vector<long> want = {2, 5, 1, 4, 3};
  EXPECT_EQ(order(path, true), want);
  EXPECT_FALSE(exists(keptFile(dir, "REST.DBF"))) << "the file was written a moment ago";
  letTheFilesRest();
  EXPECT_EQ(order(path, true), want);
  ASSERT_TRUE(exists(keptFile(dir, "REST.DBF")));
  EXPECT_EQ(order(path, true), want) << "from the kept tag";
  EXPECT_EQ(order(path, false), want);
}

TEST(DbfKeptTags, AFileInKeyOrderKeepsItsOrderAndItsChanges) {
  // Records already in key order, as a period's rows are: the kept order
  // is the record order; a key changed afterwards moves its record.
  TempDir dir;
  const std::string path = dir.file("SORTED.DBF");
  makeTable(path, dbftest::rowsUpTo(30));
  letTheFilesRest();
  std::vector<long> want(30);
  for (long i = 0; i < 30; ++i) want[std::size_t(i)] = i + 1;
  EXPECT_EQ(order(path, true), want);
  ASSERT_TRUE(exists(keptFile(dir, "SORTED.DBF")));
  EXPECT_EQ(order(path, true), want);
  {
    Code4 c;
    dbftest::quiet(c);
    Data4* d = d4open(c, path.c_str());
    ASSERT_EQ(d4go(d, 1), 0);
    d4fieldJ(d, 1)->assign("999");
    d4close(d);
  }
  want.erase(want.begin());
  want.push_back(1);
  EXPECT_EQ(order(path, true), want);
}

TEST(DbfKeptTags, NeverTakenForAFileChangedBehindIt) {
  struct Case {
    const char* why;
    std::function<void(const std::string& path, const std::string& kept)> change;
  };
  const std::vector<Case> cases = {
      {"a key changed in place by the engine",
       [](const std::string& path, const std::string&) {
         Code4 c;
         dbftest::quiet(c);
         Data4* d = d4open(c, path.c_str());
         ASSERT_EQ(d4go(d, 2), 0);
         d4fieldJ(d, 1)->assign("Z");
         EXPECT_EQ(d4close(d), 0);
       }},
      {"a key changed in place by python3-dbf",
       [](const std::string& path, const std::string&) {
         const std::string cmd = std::string("/usr/bin/python3 ") + DBF_PEER_SCRIPT + " set " + path + " 4 CODE 0";
         ASSERT_EQ(std::system(cmd.c_str()), 0);
       }},
      {"a record appended by the engine",
       [](const std::string& path, const std::string&) {
         Code4 c;
         dbftest::quiet(c);
         Data4* d = d4open(c, path.c_str());
         d4appendStart(d, 0);
         d4blank(d);
         d4fieldJ(d, 1)->assign("0");
         d4append(d);
         EXPECT_EQ(d4close(d), 0);
       }},
      {"the kept file cut short",
       [](const std::string&, const std::string& kept) {
         struct stat st {};
         ASSERT_EQ(::stat(kept.c_str(), &st), 0);
         ASSERT_EQ(::truncate(kept.c_str(), st.st_size - 3), 0);
       }},
  };
  TempDir dir;
  auto name = [](std::size_t i) { return "CHANGED" + std::to_string(i) + ".DBF"; };
  for (std::size_t i = 0; i < cases.size(); ++i) makeTable(dir.file(name(i)));
  letTheFilesRest();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].why);
    const std::string path = dir.file(name(i));
    const std::vector<long> before = order(path, true);
    ASSERT_TRUE(exists(keptFile(dir, name(i))));
    cases[i].change(path, keptFile(dir, name(i)));
    const std::vector<long> fresh = order(path, false);
    if (i + 1 < cases.size()) {
      EXPECT_NE(fresh, before) << "the change moves a record";
    }
    EXPECT_EQ(order(path, true), fresh);
  }
}

}  // namespace
