#include "platform/text/kept_bytes.h"

#include "platform/text/gb2312.h"

#include <gtest/gtest.h>

namespace {

// 宝 (GB2312), 镕 and 喆 (GBK only: 喆's first byte lies below 160).
const std::string kBao = "\xB1\xA6", kRong = "\xE9\x46", kZhe = "\x86\xB4";

TEST(KeptBytes, StoredCharactersKeepTheirBytesWhereverTheTextIsChanged) {
  const std::string stored = kBao + kRong + kZhe + "ab";
  const struct {
    const char* name;
    QString edited;
    std::string bytes;
  } cases[] = {
      {"unchanged", QString::fromUtf8("宝镕喆ab"), stored},
      {"added at the end", QString::fromUtf8("宝镕喆abc"), stored + "c"},
      {"added at the start", QString::fromUtf8("x宝镕喆ab"), "x" + stored},
      {"added between the GBK characters", QString::fromUtf8("宝镕中喆ab"), kBao + kRong + "\xD6\xD0" + kZhe + "ab"},
      {"one removed", QString::fromUtf8("宝喆ab"), kBao + kZhe + "ab"},
      {"changed at both ends", QString::fromUtf8("1镕喆a2"), "1" + kRong + kZhe + "a2"},
      {"all removed", QString(), ""},
      {"a repeated character", QString::fromUtf8("宝镕镕喆ab"), kBao + kRong + "?"},
      // "ab" removed after 喆 and typed again before it: 喆 keeps its place
      // in the run, not the longer "ab".
      {"typed before a GBK character, removed after it", QString::fromUtf8("宝镕ab喆"), kBao + kRong + "ab" + kZhe},
      {"all removed but a GBK character, one typed before it", QString::fromUtf8("b喆"), "b" + kZhe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString bad;
    const auto bytes = text::encodeKeeping(stored, c.edited, &bad);
    if (c.bytes.size() > 1 && c.bytes.back() == '?') {
      // A second 镕 was typed: it is no stored character and GB2312 lacks it.
      EXPECT_FALSE(bytes.has_value());
      EXPECT_EQ(bad, QString::fromUtf8("镕"));
      continue;
    }
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, c.bytes);
  }
}

TEST(KeptBytes, ALoneFirstByteAtTheEndIsKeptOnlyWhereNothingFollowsIt) {
  // "ab" and half a pair, as another tool may have cut a text; shown "ab\uFFFD".
  const std::string stored = "ab\xE7";
  const QString mark(QChar(0xFFFD));
  const struct {
    const char* name;
    QString edited;
    std::optional<std::string> bytes;  // nullopt: refused, naming the mark
  } cases[] = {
      {"unchanged", "ab" + mark, stored},
      {"typed before it", "abC" + mark, "abC\xE7"},
      {"typed at the start", "x" + mark, "x\xE7"},
      {"removed, typed in its place", QStringLiteral("abC"), "abC"},
      // E7 43 would read back as 鏑, E7 D6 D0 as 种 and a broken byte.
      {"C typed after it", "ab" + mark + "C", std::nullopt},
      {"中 typed after it", "ab" + mark + QString::fromUtf8("中"), std::nullopt},
      {"moved to the start", mark + "ab", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString bad;
    const auto bytes = text::encodeKeeping(stored, c.edited, &bad);
    EXPECT_EQ(bytes, c.bytes);
    if (bytes) {
      EXPECT_EQ(text::decode(*bytes), c.edited);
    } else {
      EXPECT_EQ(bad, mark);
    }
  }
}

TEST(KeptBytes, ATypedCharacterGb2312LacksIsNamed) {
  QString bad;
  EXPECT_FALSE(text::encodeKeeping("ab", QString::fromUtf8("a喆b"), &bad).has_value());
  EXPECT_EQ(bad, QString::fromUtf8("喆"));
  // Nothing stored: plain GB2312.
  EXPECT_EQ(text::encodeKeeping("", QString::fromUtf8("中a")), std::optional<std::string>("\xD6\xD0" "a"));
}

}  // namespace
