// The text export: the junction glyph table, the character picture that
// never splits a GB2312 pair, golden pictures of small layouts derived by
// hand, the current unit's data rows over the data area, and the file
// written whole or not at all.
#include "data/system/process_values.h"
#include "platform/os/atomic_file.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/export/box_glyphs.h"
#include "tables/export/disp_word.h"
#include "tables/export/table_turn_to_text.h"
#include "tables/export/turn_table_text.h"

#include "export_fixture.h"

#include <QProcess>

namespace {

using exporttest::DataFace;
using exporttest::readBytes;
using testsupport::gb;

// The lines of a picture without their CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(bytes.substr(from, at - from));
  EXPECT_EQ(from, bytes.size()) << "the file must end with CR LF";
  return out;
}

// True when every lead byte is followed by a GB2312 second byte.
bool wholePairs(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0xA1) continue;
    if (i + 1 >= s.size() || static_cast<unsigned char>(s[i + 1]) < 0xA1) return false;
    ++i;
  }
  return true;
}

TEST(BoxGlyphs, AreTheGb2312BoxCharactersWithTheArmsTheirUnicodeNamesGive) {
  // The codes come independently from the Unicode character names.
  const char* script = R"(
import unicodedata
for i in range(64):
    name = unicodedata.name(chr(0x250C + i))[len('BOX DRAWINGS '):]
    words = name.split(' ')
    overall = None
    if words[0] in ('LIGHT', 'HEAVY'):
        overall = words[0]; words = words[1:]
    code = 0
    for part in ' '.join(words).split(' AND '):
        p = part.split(' ')
        weight = overall
        if p[-1] in ('LIGHT', 'HEAVY'):
            weight = p[-1]; p = p[:-1]
        arms = []
        for d in p:
            arms += {'UP': ['U'], 'DOWN': ['D'], 'LEFT': ['L'], 'RIGHT': ['R'],
                     'VERTICAL': ['U', 'D'], 'HORIZONTAL': ['L', 'R']}[d]
        for a in arms:
            code |= {'U': 0x80, 'D': 0x40, 'L': 0x20, 'R': 0x10}[a]
            if weight == 'HEAVY':
                code |= {'U': 0x08, 'D': 0x04, 'L': 0x02, 'R': 0x01}[a]
    print(code)
)";
  QProcess py;
  py.start("/usr/bin/python3", {"-c", script});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList codes = QString::fromLatin1(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(codes.size(), glyphCount);
  for (int i = 0; i < glyphCount; ++i) {
    const BoxGlyph& g = boxGlyphs[static_cast<std::size_t>(i)];
    EXPECT_EQ(text::decode(g.glyph()), QString(QChar(0x250C + i))) << i;
    EXPECT_EQ(g.code, codes[i].toInt()) << i;
    EXPECT_EQ(TableTurnToText::glyphCode(g.glyph()), g.code);
    // Every code appears once, so the first entry with it is this one.
    EXPECT_EQ(codeGlyph(g.code), g.glyph()) << i;
  }
  EXPECT_EQ(TableTurnToText::glyphCode(lightHorizontal), -1);
  EXPECT_EQ(text::decode(std::string(lightHorizontal) + std::string(heavyHorizontal) + std::string(lightVertical) +
                         std::string(heavyVertical)),
            QString::fromUtf8("─━│┃"));
}

TEST(TextPicture, KeepsEveryDoubleBytePairWhole) {
  struct Case {
    const char* name;
    std::function<void(TableTurnToText&)> draw;
    const char* line0;  // UTF-8, trailing blanks removed
  };
  const Case cases[] = {
      {"a glyph over the second half of a character blanks its first half",
       [](TableTurnToText& t) {
         t.putText(3, 0, gb("甲乙"));  // 甲 at 3-4, 乙 at 5-6
         t.putText(4, 0, lightVertical);
       },
       "    │"},
      {"a byte over the first half of a character blanks its second half",
       [](TableTurnToText& t) {
         t.putText(0, 0, gb("甲乙"));
         t.putText(2, 0, "x");
       },
       "甲x"},
      {"a character starting left of column 0 leaves a blank at column 0",
       [](TableTurnToText& t) { t.putText(-1, 0, gb("甲乙A")); }, " 乙A"},
      {"a lone lead byte at the end of a text is written as a blank",
       [](TableTurnToText& t) { t.putText(0, 0, "AB\xB0"); }, "AB"},
      {"writes far right of 1024 bytes are kept",
       [](TableTurnToText& t) { t.putText(2000, 0, gb("甲")); }, nullptr},
  };
  for (const Case& c : cases) {
    TableTurnToText t;
    c.draw(t);
    const std::vector<std::string> lines = linesOf(t.fileBytes());
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(wholePairs(lines[0])) << c.name;
    if (c.line0)
      EXPECT_EQ(lines[0], gb(c.line0)) << c.name;
    else
      EXPECT_EQ(lines[0], std::string(2000, ' ') + gb("甲")) << c.name;
  }
  TableTurnToText t;
  t.putText(0, -1, "x");
  t.putText(0, TableTurnToText::maxLines, "x");
  EXPECT_EQ(t.fileBytes(), "\r\n");  // nothing outside the picture, one empty line
}

// Hand derivation for initTable(2, 2, 64, 36), cells at x 56 | 120 | 184 and
// y 120 | 156 | 192; outer sides 粗线 (heavy), inner sides 细线.
//   columns: 56/16 = 3 -> 6, 120/16 = 7 -> 14, 184/16 = 11 -> 22
//   lines:   120/18 = 6, 156/18 = 8, 192/18 = 10
// Corners (arms: up from the search, down/right/left from the cell's own
// sides and neighbours):
//   (6,6) ┏  down+right heavy            (14,6) ┯ down light, left+right heavy
//   (22,6) ┓ down+left heavy             (6,8)  ┠ up+down heavy, right light
//   (14,8) ┼ all light                   (22,8) ┨ up+down heavy, left light
//   (6,10) ┗ up+right heavy              (14,10) ┷ up light, left+right heavy
//   (22,10) ┛ up+left heavy
// Edges: n = (14 - 6 - 2) / 2 = 3 glyphs at 8, 10, 12 (and 16, 18, 20); the
// top row's top edge and the bottom row's bottom edge heavy (━), the middle
// line light (─); left and right edges ┃, the middle edge │ (one line each).
// Texts (align 6, centred): y = y1 + 1 + (2 - 1) / 2; x = x1 + 2 + (8 - 2 - w) / 2
//   "甲" (w 2) at 10, "AB" (w 2) at 18, "1" (w 1) at 10.
TEST(TextExport, TwoByTwoTableMatchesTheHandDerivedPicture) {
  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scope(seam);
  TCBETAB tab(nullptr, false);
  ASSERT_TRUE(tab.initTable(2, 2, 64, 36));
  const char* texts[] = {"甲", "AB", "1", ""};
  for (std::int32_t s = 0; s < 4; ++s) {
    bx c;
    tab.readVMMCell(s, c);
    c.text = gb(texts[s]);
    tab.saveVMMCell(s, c);
  }
  const std::string path = dir.filePath("T.TXT").toStdString();
  ASSERT_TRUE(tab.TurnTable(path));

  std::string expected;
  for (int j = 0; j < 6; ++j) expected += "\r\n";
  for (const char* line : {"      ┏━━━┯━━━┓", "      ┃  甲  │  AB  ┃", "      ┠───┼───┨", "      ┃  1   │      ┃",
                           "      ┗━━━┷━━━┛"})
    expected += gb(line) + "\r\n";
  EXPECT_EQ(readBytes(path), expected);
  // The frame styles the export used.
  const std::uint8_t styles[] = {8 | 2, 8 | 1, 4 | 2, 4 | 1};
  for (std::int32_t s = 0; s < 4; ++s) EXPECT_EQ(tab.pool().at(s)->frameStyle, styles[s]) << s;
  EXPECT_EQ(seam.beeps, 1);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("文本转换完毕"));
}

// InitTable(32, 180, 64, 234, 2, 1): two cells 16 pixels wide, 54 high; top
// and bottom 粗线, outer left and right 空线 (drawn light), middle 细线.
//   columns 32/16 -> 4, 48/16 -> 6, 64/16 -> 8; lines 180/18 = 10, 234/18 = 13.
//   One character wide (x2 = x1 + 2): n = 0, no horizontal edge glyph.
//   Corners: (4,10) ┍ down light, right heavy; (6,10) ┯; (8,10) ┑;
//            (4,13) ┕ up light, right heavy; (6,13) ┷; (8,13) ┙.
TEST(TextExport, LayoutBelowAndRightOfTheOriginStartsWithEmptyLinesAndBlanks) {
  TCBETABModel model;
  ASSERT_TRUE(model.InitTable(32, 180, 64, 234, 2, 1));
  const std::vector<std::string> lines = linesOf(turnTableText(model, nullptr));
  ASSERT_EQ(lines.size(), 14u);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(lines[static_cast<std::size_t>(j)], "") << j;
  EXPECT_EQ(lines[10], std::string(4, ' ') + gb("┍┯┑"));
  EXPECT_EQ(lines[11], std::string(4, ' ') + gb("│││"));
  EXPECT_EQ(lines[12], std::string(4, ' ') + gb("│││"));
  EXPECT_EQ(lines[13], std::string(4, ' ') + gb("┕┷┙"));
}

TEST(TextExport, CellTextsAreBrokenAtLineEndsAndPlacedByAlignment) {
  struct Placed {
    int column;        // -1: the line stays empty
    const char* text;  // UTF-8
  };
  struct Case {
    const char* name;
    int align;
    const char* text;  // UTF-8
    std::vector<Placed> lines;  // lines 0 to 3 of the rectangle (4, 0)-(12, 3)
  };
  // Three lines high: two lines of text start at y = 0 + 1 + (3 - 2) / 2 = 1,
  // one line at 0 + 1 + (3 - 1) / 2 = 2. Centred: x = 4 + 2 + (8 - 2 - w) / 2.
  const Case cases[] = {
      {"CR LF, centred", 6, "A\r\n甲乙", {{-1, ""}, {8, "A"}, {7, "甲乙"}, {-1, ""}}},
      {"lone LF, left: x = x1 + 2", 1, "A\n甲", {{-1, ""}, {6, "A"}, {6, "甲"}, {-1, ""}}},
      {"right: x = x2 - w", 16, "AB\r\n甲", {{-1, ""}, {10, "AB"}, {10, "甲"}, {-1, ""}}},
      {"20 (right flag with vertical centre) centres", 20, "AB", {{-1, ""}, {-1, ""}, {8, "AB"}, {-1, ""}}},
      {"an empty last line counts", 6, "A\r\n", {{-1, ""}, {8, "A"}, {-1, ""}, {-1, ""}}},
  };
  for (const Case& c : cases) {
    TableTurnToText t;
    turnCellText(t, 4, 0, 12, 3, c.align, gb(c.text));
    t.putText(0, 3, "");  // the picture reaches line 3
    const std::vector<std::string> lines = linesOf(t.fileBytes());
    ASSERT_EQ(lines.size(), 4u) << c.name;
    for (std::size_t j = 0; j < 4; ++j) {
      const Placed& p = c.lines[j];
      const std::string want = p.column < 0 ? std::string() : std::string(static_cast<std::size_t>(p.column), ' ') + gb(p.text);
      EXPECT_EQ(lines[j], want) << c.name << " line " << j;
    }
  }
}

TEST(TextExport, ALayoutWiderThan8192PixelsKeepsItsRightEdge) {
  TCBETABModel model;
  ASSERT_TRUE(model.InitTable(0, 0, 9000, 36, 1, 1));
  bx c;
  model.readVMMCell(0, c);
  c.text = gb("很宽的表");
  model.saveVMMCell(0, c);
  const std::vector<std::string> lines = linesOf(turnTableText(model, nullptr));
  ASSERT_EQ(lines.size(), 3u);
  // 9000 / 16 = 562 -> column 1124; the text is centred between 0 and 1124.
  EXPECT_EQ(lines[0].size(), 1126u);
  EXPECT_EQ(lines[0].substr(1124), gb("┑"));  // down light, left heavy
  EXPECT_EQ(lines[1].substr(2 + (1124 - 2 - 8) / 2), gb("很宽的表") + std::string(1124 - 2 - (1124 - 2 - 8) / 2 - 8, ' ') + gb("│"));
}

TEST(TextExport, AbsurdCoordinatesAreClippedToThePicture) {
  TCBETABModel model;
  ASSERT_TRUE(model.InitTable(0, 0, 64, 36, 1, 1));
  bx c;  // as a damaged layout file could give it
  model.readVMMCell(0, c);
  c.left = -2000000000;
  c.right = 2000000000;
  c.bottom = 1000000000;
  model.saveVMMCell(0, c);
  const std::vector<std::string> lines = linesOf(turnTableText(model, nullptr));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(TableTurnToText::maxLines));
  // Edges from column 0 to the picture's right bound; no corner is inside.
  EXPECT_EQ(lines[0].size(), static_cast<std::size_t>(TableTurnToText::maxColumns));
  EXPECT_EQ(lines[0].substr(0, 4), gb("━━"));
  EXPECT_EQ(lines[1], "");
}

TEST(TextExport, OverflowingTextsNeverSplitAPairAnywhereInTheFile) {
  TCBETABModel model;
  ASSERT_TRUE(model.initTable(3, 3, 40, 36));
  // Texts wider than their cells, at odd and even starts, one starting left
  // of column 0.
  const char* texts[] = {"很长很长很长的说明", "A甲乙丙丁", "甲", "xx甲乙丙丁戊己庚", "", "AB甲\r\n乙CD丙丁", "甲乙", "", "a"};
  for (std::int32_t s = 0; s < 9; ++s) {
    bx c;
    model.readVMMCell(s, c);
    c.text = gb(texts[s]);
    model.saveVMMCell(s, c);
  }
  const std::string bytes = turnTableText(model, nullptr);
  for (const std::string& line : linesOf(bytes)) {
    EXPECT_TRUE(wholePairs(line)) << line;
    EXPECT_FALSE(text::decode(line).contains(QChar(0xFFFD)));
  }
}

// Data rows over the grid cell (x0 160 -> column 20, y0 144 -> line 8), each
// 36 pixels (two lines), grid columns 63 + 1 pixels wide:
//   column 1: 20 to 28, column 2: 28 to 36; row 1: lines 8 to 10, row 2: 10 to 12.
//   Corners: ┼ inside, ┤ down the last column, ┷ along the last row's
//   bottom, ┙ at the end; the last row's bottom edge heavy (━).
//   Values right-aligned ending before the right edge: x = x2 - width, on
//   the line between (y1 + 1).
// Stub texts (align 5, centred): "工业" x = 4 + 2 + (16 - 4 - 2 - 4) / 2 = 9,
// sequence "1" x = 16 + 2 + (20 - 16 - 2 - 1) / 2 = 18.
TEST_F(DataFace, DataRowsOfTheCurrentUnitFollowTheLayout) {
  struct Case {
    const char* name;
    int unit;
    bool singleRowBase;
    std::vector<const char*> lines;  // lines 8 to 12, UTF-8
  };
  const Case cases[] = {
      {"U2: A1 scaled by 100 to one decimal, an empty A1, a fixed text",
       2,
       false,
       {"┼───┼───┤", "│   0.5│     3│", "┼───┼───┤", "│      │    无│", "┷━━━┷━━━┙"}},
      {"U1 has one row: its second row shows nothing of U2's rows",
       1,
       false,
       {"┼───┼───┤", "│  12.3│     7│", "┼───┼───┤", "│      │    无│", "┷━━━┷━━━┙"}},
      {"a single-row base table: one row, values as stored", 2, true,
       // line 10 ends the data rows; lines 11 and 12 are the layout's grid cell.
       {"┼───┼───┤", "│ 50.00│     3│", "┷━━━┷━━━┙", "│              ┃", "┷━━━━━━━┛"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<diskTab> definition;
    if (c.singleRowBase) {
      definition = std::make_unique<diskTab>(nullptr);
      definition->rowCount = 2;
      definition->baseKind = '1';
      CurDiskTab = definition.get();
      BaseTableMode = 1;
    }
    chooseUnit(c.unit);
    if (c.unit == 2) {
      ASSERT_EQ(kernel->skipRow(1), 0);
    }
    const long rec = d4recNo(kernel->dataFile);

    const std::vector<std::string> lines = linesOf(turnTableText(model, kernel.get()));
    CurDiskTab = nullptr;
    BaseTableMode = 0;

    EXPECT_EQ(d4recNo(kernel->dataFile), rec);
    EXPECT_EQ(kernel->row, c.unit == 2 ? 1 : 0);
    ASSERT_EQ(lines.size(), 13u);
    for (int j = 8; j <= 12; ++j)
      EXPECT_EQ(lines[static_cast<std::size_t>(j)].substr(20), gb(c.lines[static_cast<std::size_t>(j - 8)])) << j;
    EXPECT_EQ(lines[9].substr(0, 20), gb("    ┃   工业   │1 "));
    if (!c.singleRowBase) {
      EXPECT_EQ(lines[11].substr(0, 20), gb("    ┃   农业   │2 "));
    }
  }
}

TEST_F(DataFace, AFailedWriteKeepsTheOldFileAndSaysNothingOfSuccess) {
  TCBETAB tab(nullptr, true);
  ASSERT_TRUE(tab.initTable(1, 1, 64, 36));
  const std::string path = outPath("OLD.TXT");
  ASSERT_TRUE(os::writeFileAtomic(path, "old contents"));
  os::atomicWriteFaults().failAfterBytes = 10;
  const bool written = tab.TurnTable(path);
  os::atomicWriteFaults() = {};
  EXPECT_FALSE(written);
  EXPECT_EQ(readBytes(path), "old contents");
  ASSERT_EQ(seam.events.size(), 1u);
  EXPECT_TRUE(seam.lastText().startsWith(QString::fromUtf8("不能建立文件")));

  EXPECT_FALSE(tab.TurnTable(outPath("NO/SUCH/DIR/T.TXT")));
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
  EXPECT_FALSE(seam.lastText().contains(QString::fromUtf8("文本转换完毕")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(outPath("NO/SUCH/DIR/T.TXT"))));
}

}  // namespace
