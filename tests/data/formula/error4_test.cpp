// The error texts and the message every engine error is shown with.
#include "data/formula/error4.h"
#include "platform/dbf/code4.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

namespace {

// The layout is two CRLFs, then "Error Number" with the code right-aligned in six characters, then
// the table text and each detail on its own line; -7 becomes "    -7".
TEST(Error4, MessageLayout) {
  EXPECT_EQ(error4message(-460, "Unknown field type"),
            QStringLiteral("\r\n\r\nError Number  -460\r\n子表达式类型出错\r\nUnknown field type"));
  // a code without a row adds no text line; details stop at the first missing one
  EXPECT_EQ(error4message(-7, "a", nullptr, "c"), QStringLiteral("\r\n\r\nError Number    -7\r\na"));
  // A code wider than six characters prints as six asterisks, and a code with no table row adds no
  // text line.
  EXPECT_EQ(error4message(-1234567), QStringLiteral("\r\n\r\nError Number******"));
  EXPECT_EQ(error4message(-99999), QStringLiteral("\r\n\r\nError Number-99999"));
  // details are GB2312
  EXPECT_EQ(error4message(-210, "\xD4\xC2"), QStringLiteral("\r\n\r\nError Number  -210\r\n不能识别的字段名\r\n月"));
}

TEST(Error4, TableRows) {
  const std::pair<int, const char*> rows[] = {
      {-20, "创建文件"}, {-90, "文件更名"}, {-330, "标号没有找到"}, {-425, "SUBSTR() 函数和 STR() 函数必须使用常量参数"},
      {-500, "未经定义的字符串"}, {-630, "Optimization File Flushing Failure"}, {-823, "Error In Sending Report to Data File"},
      {-950, "不正确的结果"},
  };
  for (const auto& [code, text] : rows) EXPECT_STREQ(error4text(code), text) << code;
  int found = 0;
  // Counts every negative code down to -1100 that has a text, so adding or dropping a row anywhere
  // changes the 64.
  for (int code = -1100; code < 0; ++code) found += error4text(code) != nullptr;
  EXPECT_EQ(found, 64);
  EXPECT_EQ(error4text(0), nullptr);
  for (int code : {-1010, -1020, -1030, -1040, -1050, -1060, -1070}) EXPECT_NE(error4text(code), nullptr);
}

TEST(Error4, ShowRecordsAndHonoursErrorsOff) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  Code4 code;
  EXPECT_EQ(error4show(&code, -460, "Unknown field type"), -460);
  EXPECT_EQ(code.errorCode, -460);
  ASSERT_EQ(seam.events.size(), 1u);
  EXPECT_EQ(seam.events[0].caption, QStringLiteral("提示信息"));
  EXPECT_EQ(seam.events[0].text, error4message(-460, "Unknown field type"));
  // error4setCode returns the code it replaces, here the -460 recorded by error4show.
  EXPECT_EQ(error4setCode(&code, 0), -460);
  code.errOff = 1;
  // With errOff set the code is still recorded and returned, but no message is shown.
  EXPECT_EQ(error4raise(&code, -920, "x"), -920);
  EXPECT_EQ(code.errorCode, -920);
  EXPECT_EQ(seam.events.size(), 1u);
}

}  // namespace
