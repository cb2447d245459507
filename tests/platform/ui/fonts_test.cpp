#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/qt_text_metrics.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

TEST(FontFaces, MapsStoredFaceNames) {
  struct Case {
    std::string face;
    const char* family;
  } cases[] = {
      {"Fixedsys", ui::kFamilyFixed},
      {"FIXEDSYS", ui::kFamilyFixed},
      // the Chinese name of the same face: the condition line of the totals
      // window once came out in another face than the rest
      {gb("Fixedsys体"), ui::kFamilyFixed},
      {gb("宋体"), ui::kFamilySong},
      {gb("楷体"), ui::kFamilyKai},
      {gb("仿宋"), ui::kFamilyKai},
      {gb("仿宋_GB2312"), ui::kFamilyKai},
      {gb("黑体"), ui::kFamilyHei},
      {"Arial", ui::kFamilySong},
      {"", ui::kFamilySong},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::mappedFamily(c.face), QString(c.family)) << text::decode(c.face).toStdString();

  QFont f = ui::makeFont({gb("黑体"), -24, true, true, true});
  EXPECT_EQ(f.pixelSize(), 24);
  EXPECT_TRUE(f.bold() && f.italic() && f.underline());
  EXPECT_EQ(ui::makeFont({"Fixedsys", 0}).pixelSize(), 16);
}

// The mapped fonts must be installed (scripts/setup.sh installs them) and
// measure ASCII at exactly half a Han character, so that measured widths are
// the widths drawn.
TEST(FontFaces, MappedFontsGiveAsciiHalfTheHanWidth) {
  const QStringList installed = QFontDatabase::families();
  for (const char* face : {"Fixedsys", "宋体", "楷体", "黑体"}) {
    const std::string stored = gb(face);
    const QString family = ui::mappedFamily(stored);
    ASSERT_TRUE(installed.contains(family))
        << "font \"" << family.toStdString() << "\" for face " << face
        << " is not installed; run scripts/setup.sh";
    for (int px : {12, 16, 24}) {
      SCOPED_TRACE(family.toStdString() + " " + std::to_string(px) + "px");
      const QFont font = ui::makeFont({stored, px});
      ASSERT_EQ(QFontInfo(font).family(), family) << "another font was substituted";
      const QFontMetrics real(font);
      const int han = real.horizontalAdvance(QString::fromUtf8("大"));
      ASSERT_GT(han, 0);
      ui::QtTextMetrics m(font);
      for (int c = 32; c < 127; ++c)
        EXPECT_EQ(2 * m.byteWidth(static_cast<unsigned char>(c)), han) << "char " << char(c);
      const std::string mixed = gb("合计(万元) Total: 12,345.67 大");
      EXPECT_EQ(m.textWidth(mixed), real.horizontalAdvance(text::decode(mixed)));
    }
  }
}

TEST(QtTextMetrics, MeasuresSingleBytesByTheirOwnWidth) {
  ui::QtTextMetrics m(QFont("DejaVu Sans", 20));
  QFontMetrics real(QFont("DejaVu Sans", 20));
  EXPECT_LT(m.byteWidth('i'), m.byteWidth('W'));
  EXPECT_EQ(m.byteWidth('W'), real.horizontalAdvance(QChar('W')));
  EXPECT_EQ(m.byteWidth(0xB4), real.horizontalAdvance(QString::fromUtf8("大")) / 2);
  EXPECT_EQ(m.byteWidth(0xFE), m.byteWidth(0xA1));
  EXPECT_EQ(m.height(), real.height());

  ui::QtMetricsProvider provider;
  auto fixed = provider.metricsFor({"Fixedsys", 16});
  EXPECT_EQ(fixed->textWidth(gb("大a")), 24);
}

// Characters written on a GBK code page (喆 86 B4, 镕 E9 46: a first byte
// below 160, an ASCII letter as second byte) measure as the Han characters
// they are, in a proportional font too.
TEST(QtTextMetrics, MeasuresGbkCharactersWhole) {
  ui::QtTextMetrics m(QFont("DejaVu Sans", 20));
  QFontMetrics real(QFont("DejaVu Sans", 20));
  const int han = 2 * (real.horizontalAdvance(QString::fromUtf8("大")) / 2);
  EXPECT_EQ(m.textWidth("\x86\xB4\xE9\x46" "ab"), 2 * han + m.textWidth("ab"));
  EXPECT_EQ(m.textWidth("\xE9\x46"), m.textWidth(gb("大")));
  EXPECT_EQ(m.byteWidth(0x86), m.byteWidth(0xB4));
}

}  // namespace
