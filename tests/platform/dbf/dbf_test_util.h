#pragma once
// Helpers of the table engine tests: a scratch directory, doubles compared
// bit for bit, small tables and walks over a file in its current order.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

namespace dbftest {

// Same double, bit for bit (so -0 differs from 0).
inline ::testing::AssertionResult sameDouble(double a, double b) {
  if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.17g vs %.17g", a, b);
  return ::testing::AssertionFailure() << buf;
}

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    templ += "/dbftest.XXXXXX";
    path_ = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") ::unlink((path_ + "/" + n).c_str());
      }
      ::closedir(d);
    }
    ::rmdir(path_.c_str());
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
      }
      ::closedir(d);
    }
    return out;
  }

 private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// GB2312 bytes of a UTF-8 text.
inline std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

// A settings object as every caller sets it up.
inline void quiet(Code4& c) {
  c.autoOpen = 0;
  c.safety = 0;
  c.errOpen = 0;
  c.errOff = 1;
}

// Rows for codesTable: codes "001".."<n>" with values 1..n.
inline std::vector<std::pair<std::string, double>> rowsUpTo(int n) {
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 1; i <= n; ++i) {
    const std::string digits = std::to_string(i);
    rows.push_back({std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits, double(i)});
  }
  return rows;
}

// A table CODE C(6), NAME C(10), VALUE N(10,2) with the given rows
// (code, value); names are "N" + code.
inline Data4* codesTable(Code4& c, const std::string& path,
                         const std::vector<std::pair<std::string, double>>& rows) {
  FIELD4INFO fields[] = {{"CODE", 'C', 6, 0}, {"NAME", 'C', 10, 0}, {"VALUE", 'N', 10, 2}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(c, path.c_str(), fields);
  if (!d) return nullptr;
  for (const auto& [code, value] : rows) {
    d4appendStart(d, 0);
    d4blank(d);
    d4fieldJ(d, 1)->assign(code);
    d4fieldJ(d, 2)->assign("N" + code);
    d4fieldJ(d, 3)->assignDouble(value);
    d4append(d);
  }
  return d;
}

// Trimmed text of field j of every record from top to the end, in the current order.
inline std::vector<std::string> walk(Data4* d, int j = 1) {
  std::vector<std::string> out;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) out.push_back(text::trim(d4fieldJ(d, j)->str()));
  return out;
}

// Record numbers from top to the end, in the current order.
inline std::vector<long> walkRecNos(Data4* d) {
  std::vector<long> out;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) out.push_back(d4recNo(d));
  return out;
}

// Numeric field texts of each width and decimals the engine writes, and
// every kind of text it does not: a '+', blanks after the number, a point
// elsewhere or missing, a lone '-', "-0", damaged bytes, GB2312 bytes, all
// blanks, NUL bytes, more digits than a double holds exactly.
struct NumberText {
  const char* bytes;
  int dec;
  // The text (the one starting with NUL bytes is 10 bytes long).
  std::string text() const { return std::string(bytes, std::strlen(bytes) ? std::strlen(bytes) : 10); }
};
inline const std::vector<NumberText> kNumberTexts = {
    {"    123.45", 2}, {"   -123.45", 2}, {"      0.00", 2}, {"     -0.00", 2}, {"-999999.99", 2},
    {"9999999.99", 2}, {"          ", 2}, {"          ", 0}, {"         -", 0}, {"        -.", 2},
    {"     -.25", 2},  {"      .25", 2},  {"    +12.50", 2}, {"   12.50  ", 2}, {"    1250  ", 0},
    {"   1.2500", 2},  {"    125000", 2}, {"  --12.50", 2},  {"  - 12.50", 2},  {" -12-3.50", 2},
    {"  12 3.50", 2},  {"  12a3.50", 2},  {"  12\xb0\xa1" "3.5", 1}, {"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x31", 0},
    {"1", 0},          {"-", 0},          {"7.5", 1},         {"-7.5", 1},        {"  0012.50", 2},
    {"123456789012345", 0}, {"-12345678901234", 0}, {"999999999999999", 0}, {"9999999999999.99", 2},
    {"-999999999999.99", 2}, {"9999999999999999", 0}, {"-999999999999999", 0}, {"  123456789.1234567", 7},
    {"12345678901234567890", 0}, {"   4503599627370495", 0}, {"0.000000000000001", 15},
};

}  // namespace dbftest
