// Moving the open cell across a standard layout with the editor's arrow
// keys, and the open cell's text through the real clipboard.
#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/control/qz_edit.h"
#include "tables/layout/layout_reader.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

// A standard layout of three columns and two rows: the stub head over the
// stub and 序号 columns and both head rows, the column names, the units
// below them, the label row ("甲", "序号", "1" "2" "3"), two data rows.
// P(k, i) is a point just inside the cell at label column k (0 the stub,
// 1 序号, 2.. the data columns) and line i (0 the top, 1 the unit row, 2
// the label row, 3.. the data rows).
class LayoutNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StandardLayoutSpec shape;
    shape.captions = {"本年实际", "上年同期", "增减"};
    shape.units = {"万元", "万元", "%"};
    shape.rowNames = {"工业", "农业"};
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/T.TAB";
    const auto sketch = testsupport::standardLayout(shape);
    g = testsupport::geometryOf(sketch);
    ASSERT_TRUE(testsupport::writeLayoutFile(path, sketch));
    ASSERT_TRUE(loadLayoutFile(path, tab, {}, false));
    tab.resize(900, 600);
    tab.show();
    CurCBETAB = &tab;
  }
  void TearDown() override { CurCBETAB = nullptr; }

  QPoint P(int k, int i) const {
    return {g.columnLefts.at(static_cast<std::size_t>(k)) + 4, g.lineYs.at(static_cast<std::size_t>(i)) + 4};
  }
  std::int32_t at(QPoint p) const { return at(p.x(), p.y()); }
  // The cell covering a table point.
  std::int32_t at(int x, int y) const {
    std::int32_t found = noSlot;
    for (hx* l = tab.firstLine; l; l = l->next)
      tab.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx c;
        tab.readVMMCell(s, c);
        if (c.left <= x && x < c.right && c.top <= y && y < c.bottom) found = s;
      });
    return found;
  }
  bx cell(std::int32_t slot) const {
    bx c;
    tab.readVMMCell(slot, c);
    return c;
  }
  void open(std::int32_t slot) {
    tab.activeCell = slot;
    tab.ActiveCell(slot);
  }

  QTemporaryDir dir;
  testsupport::StandardGeometry g;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB tab{nullptr, false};
};

TEST_F(LayoutNavigation, EachDirectionReachesTheNeighbourOrBeepsAtTheEdge) {
  enum Dir { Up, Down, Left, Right };
  struct Case {
    const char* what;
    QPoint from;
    Dir dir;
    std::optional<QPoint> to;  // none: a beep, the cell stays
  };
  const Case cases[] = {
      {"corner right to the first caption", P(0, 0), Right, P(2, 0)},
      {"last caption right to the first unit", P(4, 0), Right, P(2, 1)},
      {"last unit right to the label row", P(4, 1), Right, P(0, 2)},
      {"last cell of the table right", P(4, 4), Right, std::nullopt},
      {"corner left", P(0, 0), Left, std::nullopt},
      {"first unit left to the last caption", P(2, 1), Left, P(4, 0)},
      {"label row start left to the last unit", P(0, 2), Left, P(4, 1)},
      {"second caption left", P(3, 0), Left, P(2, 0)},
      {"second unit up to its caption", P(3, 1), Up, P(3, 0)},
      {"a caption up: the table's top", P(3, 0), Up, std::nullopt},
      {"under the wider corner: the corner", P(0, 2), Up, P(0, 0)},
      {"sequence cell: first cell above at or right of its left", P(1, 2), Up, P(2, 1)},
      {"corner down to the first cell at or right of its left", P(0, 0), Down, P(0, 2)},
      {"caption down to its unit", P(4, 0), Down, P(4, 1)},
      {"data cell down", P(3, 3), Down, P(3, 4)},
      {"last row down", P(3, 4), Down, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t from = at(c.from);
    ASSERT_NE(from, noSlot);
    open(from);
    const int beeps = seam.beeps;
    switch (c.dir) {
      case Up: tab.CMCellMoveUp(); break;
      case Down: tab.CMCellMoveDown(); break;
      case Left: tab.CMCellMoveLeft(); break;
      case Right: tab.CMCellMoveRight(); break;
    }
    const std::int32_t expected = c.to ? at(*c.to) : from;
    EXPECT_EQ(tab.activeCell, expected);
    EXPECT_EQ(tab.curSlot, expected);
    EXPECT_EQ(seam.beeps - beeps, c.to ? 0 : 1);
    EXPECT_TRUE(tab.editor->isVisible());
    tab.UnActiveCell(tab.activeCell);
  }
  EXPECT_EQ(seam.events.size(), 0u) << "only beeps, no boxes";
  EXPECT_EQ(testsupport::layoutInvariantProblems(tab), std::vector<std::string>{});
}

TEST_F(LayoutNavigation, ArrowKeysPastTheTextMoveAndTheTypedTextStays) {
  const std::int32_t first = at(P(2, 3)), second = at(P(3, 3)), below = at(P(3, 4));
  open(first);
  QTest::keyClicks(tab.editor, "12");
  QTest::keyClick(tab.editor, Qt::Key_Right);  // past the end: the next cell
  EXPECT_EQ(tab.activeCell, second);
  EXPECT_EQ(cell(first).text, "12") << "the text went back into the cell it was typed in";
  QTest::keyClick(tab.editor, Qt::Key_Down);
  EXPECT_EQ(tab.activeCell, below);
  QTest::keyClick(tab.editor, Qt::Key_Up);
  EXPECT_EQ(tab.activeCell, second);
  QTest::keyClick(tab.editor, Qt::Key_Left);
  EXPECT_EQ(tab.activeCell, first);
  EXPECT_EQ(tab.editor->GetText(), "12");
  // The data-area cell (the record grid's place) is not opened.
  tab.gridCell = second;
  tab.CMCellMoveRight();
  EXPECT_EQ(tab.activeCell, first);
  EXPECT_EQ(seam.beeps, 1);
  tab.gridCell = noSlot;
  tab.UnActiveCell(first);
  // Without an open cell the messages do nothing.
  tab.CMCellMoveRight();
  tab.CMCellMoveUp();
  EXPECT_EQ(tab.activeCell, noSlot);
  EXPECT_EQ(seam.beeps, 1);
}

class LayoutClipboard : public LayoutNavigation {
 protected:
  void SetUp() override {
    LayoutNavigation::SetUp();
    QGuiApplication::clipboard()->clear();
  }
  void setText(std::int32_t slot, const std::string& t) {
    bx c = cell(slot);
    c.text = t;
    tab.saveVMMCell(slot, c);
  }
};

TEST_F(LayoutClipboard, CopyCutAndPasteChineseTextThroughTheClipboard) {
  const std::int32_t a = at(P(2, 3)), b = at(P(3, 3));
  setText(a, gb("本年累计") + "\r\n" + gb("万元"));
  open(a);
  tab.Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("本年累计\n万元"));
  EXPECT_EQ(tab.editor->GetText(), gb("本年累计") + "\r\n" + gb("万元")) << "copy leaves the editor";

  tab.Cut();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("本年累计\n万元"));
  EXPECT_TRUE(tab.editor->isEmpty());
  EXPECT_EQ(tab.editor->core.line, 0);
  EXPECT_EQ(tab.editor->core.caretPos, 0);
  tab.UnActiveCell(a);
  EXPECT_EQ(cell(a).text, "") << "the cut text left the cell when it closed";

  open(b);
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), gb("本年累计") + "\r\n" + gb("万元"));
  EXPECT_EQ(cell(b).text, "") << "the cell takes the text when it closes";
  tab.UnActiveCell(b);
  EXPECT_EQ(cell(b).text, gb("本年累计") + "\r\n" + gb("万元"));

  // Text with Windows line ends pastes the same.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("甲\r\n乙"));
  open(a);
  tab.Paste();
  tab.UnActiveCell(a);
  EXPECT_EQ(cell(a).text, gb("甲") + "\r\n" + gb("乙"));
  EXPECT_EQ(testsupport::layoutInvariantProblems(tab), std::vector<std::string>{});
}

TEST_F(LayoutClipboard, TheWholeOfTheLongestCellTextTravels) {
  // 50 lines of 255 bytes: 127 Han characters and one ASCII byte each,
  // 12848 bytes with the line ends, far beyond a 4096-byte buffer.
  std::string text;
  for (int i = 0; i < 50; ++i) {
    if (i) text += "\r\n";
    std::string line;
    for (int k = 0; k < 127; ++k) line += gb(k % 2 ? "表" : "数");
    text += line + static_cast<char>('a' + i % 26);
  }
  ASSERT_EQ(text.size(), 12848u);
  const std::int32_t a = at(P(2, 3)), b = at(P(3, 4));
  setText(a, text);
  open(a);
  tab.Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 50 * 128 + 49);
  tab.UnActiveCell(a);
  open(b);
  tab.Paste();
  tab.UnActiveCell(b);
  EXPECT_EQ(cell(b).text, text);
}

TEST_F(LayoutClipboard, APasteBeyondTheCellsLinesOrALinesBytesIsRefusedWhole) {
  const std::int32_t a = at(P(2, 3));
  setText(a, "keep");
  open(a);
  seam.beeps = 0;
  QStringList lines;
  for (int i = 0; i < 50; ++i) lines << QString::number(i);
  // 51 lines: refused as the 51st line typed is, nothing pasted.
  QGuiApplication::clipboard()->setText((lines + QStringList{QStringLiteral("50")}).join('\n'));
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), "keep");
  EXPECT_EQ(seam.shownTexts(), QStringList{QStringLiteral("行数太多")});
  EXPECT_EQ(seam.beeps, 1);
  // A line of 256 bytes (a Chinese character where one byte is left):
  // refused with the beep, as a byte typed beyond the line is.
  seam.events.clear();
  QGuiApplication::clipboard()->setText(QString(254, 'x') + QString::fromUtf8("表") + QStringLiteral("\nsecond"));
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), "keep");
  EXPECT_TRUE(seam.shownTexts().isEmpty());
  EXPECT_EQ(seam.beeps, 2);
  // 50 lines, one of 255 bytes: taken whole.
  lines[49] = QString(253, 'x') + QString::fromUtf8("表");
  QGuiApplication::clipboard()->setText(lines.join('\n'));
  tab.Paste();
  tab.UnActiveCell(a);
  EXPECT_EQ(cell(a).text, gb(lines.join(QStringLiteral("\r\n")).toUtf8().constData()));
  EXPECT_EQ(seam.beeps, 2);
}

TEST_F(LayoutClipboard, PasteTakesOnlyTextGb2312CanHold) {
  const std::int32_t a = at(P(2, 3));
  setText(a, "keep");
  open(a);
  // Not text: nothing.
  auto* image = new QMimeData;
  image->setData("image/png", QByteArray("\x89PNG", 4));
  QGuiApplication::clipboard()->setMimeData(image);
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), "keep");
  EXPECT_EQ(seam.events.size(), 0u);
  // A character without a GB2312 form: refused with a message, nothing pasted.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("价格€"));
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), "keep");
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_EQ(seam.beeps, 1);
  // The caret stays, as far as the shorter text reaches.
  tab.editor->core.caretPos = 4;
  QGuiApplication::clipboard()->setText(QString::fromUtf8("表"));
  tab.Paste();
  EXPECT_EQ(tab.editor->GetText(), gb("表"));
  EXPECT_EQ(tab.editor->core.caretPos, 2);
  tab.UnActiveCell(a);

  // Without an open cell nothing happens.
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  tab.Copy();
  tab.Cut();
  tab.Paste();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x"));
  EXPECT_EQ(cell(a).text, gb("表"));
}

}  // namespace
