#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "tables/control/qz_edit.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// The window's side of structure edits: the editor lets go of a cell merged
// away, and an edge move shows at once with the editor over the wider cell.
TEST(CbetabStructure, TheEditorLetsGoOfACellMergedAway) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(400, 300);
  ASSERT_TRUE(w.initTable(1, 2, 40, 40));
  w.pool().at(0)->text = "a";
  w.activeCell = 1;
  w.ActiveCell(1);
  bx typed;
  typed.text = "typed";
  w.editor->SetEditText(typed);  // as if typed into the open cell
  w.curSlot = 0;
  w.DeleteShortVolLine();
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_TRUE(w.editor->isHidden());

  // The freed slot goes to the lower part of a split; opening another cell
  // stores nothing into it.
  w.InsertShorthx(140);
  ASSERT_FALSE(w.pool().isFree(1));
  w.activeCell = 0;
  w.ActiveCell(0);
  w.UnActiveCell(0);
  EXPECT_EQ(w.pool().at(1)->text, "a");
  EXPECT_EQ(w.pool().at(0)->text, "");
}

TEST(CbetabStructure, AnEdgeMoveShowsWithTheEditorOverTheWiderCell) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(400, 300);
  ASSERT_TRUE(w.initTable(1, 2, 40, 20));
  w.activeCell = 0;
  w.ActiveCell(0);
  w.rightExtend(150, 0);
  QImage image(w.size(), QImage::Format_RGB32);
  QPainter p(&image);
  w.renderTo(p, w.clientArea());
  p.end();
  EXPECT_FALSE(w.editor->isHidden());
  EXPECT_EQ(w.editor->geometry(), QRect(59, 123, 150 - 56 - 5, 20 - 5));
  EXPECT_EQ(image.pixelColor(150, 130), QColor(Qt::black));
  EXPECT_EQ(w.tableRect.right, 190);  // the cell right of it moved along
}
