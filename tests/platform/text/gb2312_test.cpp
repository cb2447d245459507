#include "platform/text/gb2312.h"

#include <gtest/gtest.h>

namespace {

// "中文" in GB2312 bytes.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";

TEST(Gb2312, RoundTripsMixedText) {
  const QString samples[] = {QString(), "ABC 123", QString::fromUtf8("报表处理(2026年度)"),
                             QString::fromUtf8("提示信息: 数据a1,合计!")};
  for (const QString& s : samples) {
    auto bytes = text::encode(s);
    ASSERT_TRUE(bytes.has_value()) << s.toStdString();
    EXPECT_EQ(text::decode(*bytes), s);
  }
  EXPECT_EQ(*text::encode(QString::fromUtf8("中文")), kZhong + kWen);
  EXPECT_EQ(text::decode("A" + kZhong + "B"), QString::fromUtf8("A中B"));
}

TEST(Gb2312, RefusesCharactersOutsideGb2312) {
  QString bad;
  // U+20AC (euro) and a GBK-only Han character (U+4E02) have no GB2312 form.
  EXPECT_FALSE(text::encode(QString::fromUtf8("a€b"), &bad).has_value());
  EXPECT_EQ(bad, QString::fromUtf8("€"));
  EXPECT_FALSE(text::encode(QString::fromUtf8("中丂"), &bad).has_value());
  EXPECT_EQ(bad, QString::fromUtf8("丂"));
  EXPECT_FALSE(text::byteWidth(QString::fromUtf8("😀")).has_value());
  EXPECT_EQ(text::byteWidth(QString::fromUtf8("中a")), 3u);
}

TEST(Gb2312, DecodeNeverFailsOnDamagedBytes) {
  // A lone lead byte at the end and an invalid pair decode with replacement marks.
  QString s = text::decode("A\xD6");
  EXPECT_TRUE(s.startsWith('A'));
  EXPECT_TRUE(s.contains(QChar(0xFFFD)));
  EXPECT_FALSE(text::decode("\xFF\xFF" "B").isEmpty());
}

struct CutCase {
  std::string in;
  std::size_t width;
  std::string cut, padRight, padLeft;
};

TEST(Gb2312, CutAndPadNeverSplitAPair) {
  const std::string z = kZhong, w = kWen;
  const CutCase cases[] = {
      {"ABCDE", 3, "ABC", "ABC", "ABC"},
      {"AB", 4, "AB", "AB  ", "  AB"},
      {z + w, 4, z + w, z + w, z + w},
      {z + w, 3, z, z + " ", " " + z},        // cut point on a lead byte
      {"A" + z + w, 2, "A", "A ", " A"},       // lead byte at the cut point
      {"A" + z + w, 3, "A" + z, "A" + z, "A" + z},
      {z, 1, "", " ", " "},
      {"", 2, "", "  ", "  "},
      {z + "A", 0, "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::cut(c.in, c.width), c.cut) << c.in << "/" << c.width;
    EXPECT_EQ(text::padRight(c.in, c.width), c.padRight) << c.in << "/" << c.width;
    EXPECT_EQ(text::padLeft(c.in, c.width), c.padLeft) << c.in << "/" << c.width;
  }
}

TEST(Gb2312, BoundariesAndTrim) {
  const std::string s = "A" + kZhong + "B";
  EXPECT_TRUE(text::isBoundary(s, 0));
  EXPECT_TRUE(text::isBoundary(s, 1));
  EXPECT_FALSE(text::isBoundary(s, 2));
  EXPECT_TRUE(text::isBoundary(s, 3));
  EXPECT_TRUE(text::isBoundary(s, 4));
  EXPECT_FALSE(text::isBoundary(s, 5));
  EXPECT_EQ(text::trim("  " + kZhong + " A  "), kZhong + " A");
  EXPECT_EQ(text::trimRight(kZhong + "  "), kZhong);
  EXPECT_EQ(text::trimLeft("   "), "");
}

}  // namespace
