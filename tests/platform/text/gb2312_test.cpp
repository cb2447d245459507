#include "platform/text/gb2312.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <vector>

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

// The codes GB2312 defines, as the C library's GB2312 decoder knows them.
std::vector<std::string> definedCodes() {
  std::vector<std::string> codes;
  iconv_t cd = iconv_open("UTF-8", "GB2312");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int lead = 0xA1; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)}, out[8];
      char* inPtr = in;
      char* outPtr = out;
      std::size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
        codes.emplace_back(in, 2);
    }
  iconv_close(cd);
  return codes;
}

TEST(Gb2312, EveryCodeDecodedAndEncodedAgainGivesItsOwnBytes) {
  const std::vector<std::string> codes = definedCodes();
  EXPECT_EQ(codes.size(), 7445u);
  int wrong = 0;
  for (const std::string& code : codes) {
    const QString shown = text::decode(code);
    const std::optional<std::string> back = text::encode(shown);
    if (back != code && ++wrong <= 5)
      ADD_FAILURE() << std::hex << (static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]))
                    << " decodes to U+" << static_cast<unsigned>(shown.at(0).unicode()) << ", which encodes "
                    << (back ? "to other bytes" : "to nothing");
  }
  EXPECT_EQ(wrong, 0);
  // The two codes the C library's GB2312 table knows by other characters:
  // the middle dot of names (阿沛·阿旺晋美) and the dash, as input methods
  // type them, and the C library's forms, all go to the code.
  const struct {
    const char* utf8;
    std::string bytes;
  } cases[] = {
      {"·", "\xA1\xA4"},          // U+00B7
      {"\u30FB", "\xA1\xA4"},     // katakana middle dot
      {"—", "\xA1\xAA"},          // U+2014
      {"\u2015", "\xA1\xAA"},     // horizontal bar
      {"阿沛·阿旺晋美", "\xB0\xA2\xC5\xE6\xA1\xA4\xB0\xA2\xCD\xFA\xBD\xFA\xC3\xC0"},
      {"——", "\xA1\xAA\xA1\xAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(text::encode(QString::fromUtf8(c.utf8)), std::optional<std::string>(c.bytes));
  }
  EXPECT_EQ(text::decode("\xA1\xA4\xA1\xAA"), QString::fromUtf8("·—"));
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

namespace {

// Texts written on a GBK code page: 喆 (86 B4) and 堃 (88 D2) have a first
// byte below 160, 镕 (E9 46) and 昇 (95 4E) an ASCII letter as second byte.
const std::string kZhe = "\x86\xB4", kRong = "\xE9\x46", kKun = "\x88\xD2", kSheng = "\x95\x4E";

TEST(GbkTexts, DecodeToTheirCharacters) {
  EXPECT_EQ(text::decode(kZhe + kRong + "ab"), QString::fromUtf8("喆镕ab"));
  EXPECT_EQ(text::decode(kKun + kSheng + kZhong + "x"), QString::fromUtf8("堃昇中x"));
  // They are no GB2312: what is typed with them is refused, naming them.
  QString bad;
  EXPECT_FALSE(text::encode(QString::fromUtf8("宝镕钢厂"), &bad).has_value());
  EXPECT_EQ(bad, QString::fromUtf8("镕"));
}

TEST(GbkTexts, AreWalkedFromTheStartAndCutWhole) {
  const std::string s = kZhe + kRong + "ab";  // 86 B4 E9 46 61 62
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < s.size(); k += text::charBytes(s, k)) starts.push_back(k);
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 2, 4, 5}));
  struct Case {
    std::string in;
    std::size_t width;
    std::string cut;
  } cases[] = {
      {s, 1, ""},                          // inside 喆
      {s, 3, kZhe},                        // inside 镕, whose first byte is a GB2312 lead
      {s, 4, kZhe + kRong},                // 镕's second byte is "F", not a letter of its own
      {"AB" + kZhe + kRong, 5, "AB" + kZhe},
      {kKun + kSheng + "N", 3, kKun},      // 昇's second byte "N"
      {kKun + kSheng + "N", 5, kKun + kSheng + "N"},
      {kZhong + kWen, 3, kZhong},          // GB2312 as before
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::cut(c.in, c.width), c.cut) << c.width;
    EXPECT_EQ(text::padRight(c.in, c.width).size(), c.width);
    EXPECT_EQ(text::padRight(c.in, c.width).substr(0, c.cut.size()), c.cut);
  }
  EXPECT_FALSE(text::isBoundary(s, 3));
  EXPECT_TRUE(text::isBoundary(s, 4));
  EXPECT_EQ(text::boundaryAtOrBefore(s, 3), 2u);
  // A lead byte that ends the text is one byte.
  EXPECT_EQ(text::charBytes("a\x86", 1), 1u);
}

}  // namespace
