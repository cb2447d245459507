#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "tables/control/qz_edit.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// The window's side of structure edits: an active cell merged away takes
// its editor with it, and an edge move shows at once.
TEST(CbetabStructure, MergingTheActiveCellAwayHidesTheEditor) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  w.resize(400, 300);
  ASSERT_TRUE(w.initTable(1, 2, 40, 20));
  w.activeCell = 1;
  w.editor->show();
  w.curSlot = 0;
  w.DeleteShortVolLine();
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_TRUE(w.editor->isHidden());

  // A kept active cell keeps its editor, placed over the wider cell.
  w.activeCell = 0;
  w.editor->show();
  w.rightExtend(150, 0);
  QImage image(w.size(), QImage::Format_RGB32);
  QPainter p(&image);
  w.renderTo(p, w.clientArea());
  p.end();
  EXPECT_FALSE(w.editor->isHidden());
  EXPECT_EQ(w.editor->geometry(), QRect(59, 123, 150 - 56 - 5, 20 - 5));
  EXPECT_EQ(image.pixelColor(150, 130), QColor(Qt::black));
  EXPECT_EQ(w.tableRect.right, 150);
}
