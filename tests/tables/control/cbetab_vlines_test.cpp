// The window's side of merging, head rows and fonts: what was typed into an
// open cell is stored before the structure changes, the editor shows a font
// chosen while it is open, and a layout edited this way draws as it should.
#include "tables/control/cbetab.h"

#include "../layout/layout_edit_fixture.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "tables/control/qz_edit.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

using namespace layoutedit;

namespace {

std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

// A stub head over three rows beside two head rows of two cells and a last
// row.
void head(TCBETABModel& m) {
  build(m, {{56, 120, 176}, {96, 140, 176}, {96, 160, 176}, {56, 180, 176}},
        {{{56, 120, 96, 180}, "S"},
         {{96, 120, 136, 140}, "a"},
         {{136, 120, 176, 140}, "b"},
         {{96, 140, 136, 160}, "c"},
         {{136, 140, 176, 160}, "d"},
         {{96, 160, 136, 180}, "e"},
         {{136, 160, 176, 180}, "f"}});
}

void typeInto(TCBETAB& w, std::int32_t slot, const std::string& text) {
  w.activeCell = slot;
  w.ActiveCell(slot);
  bx typed;
  typed.text = text;
  w.editor->SetEditText(typed);  // as if typed into the open cell
}

QImage render(TCBETAB& w) {
  QImage image(w.clientArea().size(), QImage::Format_RGB32);
  QPainter p(&image);
  w.renderTo(p, QRect(QPoint(0, 0), image.size()));
  p.end();
  const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
  if (!pictures.isEmpty()) image.save(QDir(pictures).filePath("vlines.png"));
  return image;
}

bool dark(const QImage& image, int x, int y) { return image.pixelColor(x, y).lightness() < 128; }

}  // namespace

TEST(CbetabVlines, WhatWasTypedIsStoredBeforeABlockMerges) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(400, 300);
  head(w);
  typeInto(w, 1, "typed");
  select(w, {1, 4});
  w.makeToOne();
  EXPECT_EQ(w.pool().at(1)->text, "typed\r\nb\r\nc\r\nd");
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_TRUE(w.editor->isHidden());
  EXPECT_SOUND(w);

  // Adding a head row and moving the table end the editing the same way.
  typeInto(w, 5, "e2");
  w.LocateChange(5, 5);
  EXPECT_EQ(w.pool().at(5)->text, "e2");
  EXPECT_TRUE(w.editor->isHidden());
  typeInto(w, 6, "f2");
  w.insertTabHead();
  EXPECT_EQ(w.pool().at(6)->text, "f2");
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_SOUND(w);
}

TEST(CbetabVlines, TheEditorShowsAFontChosenWhileACellIsOpenAndKeepsTheText) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(400, 300);
  head(w);
  select(w, {2});
  typeInto(w, 1, "typed");
  QFont font(QString::fromUtf8(ui::kFamilyHei));
  font.setPixelSize(24);
  font.setBold(true);
  w.SetFont(font);
  for (std::int32_t s : {1, 2}) {
    EXPECT_EQ(w.pool().at(s)->fontName, gb("黑体"));
    EXPECT_EQ(w.pool().at(s)->fontHeight, 24);
    EXPECT_EQ(w.pool().at(s)->fontStyle, 1);
  }
  EXPECT_EQ(w.pool().at(3)->fontHeight, 16);
  EXPECT_EQ(w.editor->editorFont().face, gb("黑体"));
  EXPECT_EQ(w.editor->editorFont().pixelHeight, 24);
  EXPECT_EQ(w.editor->GetText(), "typed");
  EXPECT_FALSE(w.editor->isHidden());
  w.UnActiveCell(1);
  EXPECT_EQ(w.pool().at(1)->text, "typed");

  // An open text box takes face and height, and its editor the font.
  bx* box = w.CreateEditBox({200, 40, 300, 80}, "note", 16);
  ASSERT_NE(box, nullptr);
  QFont kai(QString::fromUtf8(ui::kFamilyKai));
  kai.setPixelSize(20);
  w.SetFont(kai);
  EXPECT_EQ(box->fontName, gb("楷体"));
  EXPECT_EQ(box->fontHeight, 20);
  EXPECT_EQ(w.editor->editorFont().pixelHeight, 20);
  EXPECT_EQ(w.editor->GetText(), "note");
}

TEST(CbetabVlines, AnEditedHeadDrawsItsNewLinesAndNoneInsideAMergedCell) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(500, 400);
  ASSERT_TRUE(w.initTable(4, 4, 60, 30));  // x 56..296, y 120..240
  const char* texts[] = {"项目", "产量", "产值", "利润"};
  for (int j = 0; j < 4; ++j) w.pool().at(j)->text = gb(texts[j]);
  // Stub head over the two head rows, a group head over two columns, a
  // new column right of the second, a long line through the last column.
  w.curSlot = 0;
  w.DelHengS();
  select(w, {1, 2});
  w.makeToOne();
  w.insertOneCol(6, 30);
  w.InsertLongVolLine(296);
  w.insertTabHead();
  EXPECT_SOUND(w);
  EXPECT_EQ(w.tableRect, (LayoutRect{56, 120, 326, 276}));
  const QImage image = render(w);
  EXPECT_TRUE(dark(image, 236, 200));   // the inserted column's left edge, below the group head
  EXPECT_TRUE(dark(image, 266, 200));   // and its right edge
  EXPECT_FALSE(dark(image, 236, 160));  // the group head spans it
  EXPECT_FALSE(dark(image, 176, 160));  // no line left inside the merged group head
  EXPECT_TRUE(dark(image, 176, 200));
  EXPECT_TRUE(dark(image, 296, 250));   // the long line through the last column
  EXPECT_TRUE(dark(image, 200, 156));   // the line under the new head row
}
