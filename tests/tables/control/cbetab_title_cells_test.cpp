// Collecting the column-head cells of a layout and turning its first data
// row into the one grid cell of a transcription form.
#include "tables/control/cbetab.h"

#include "../layout/layout_edit_fixture.h"
#include "tables/definition/disk_tab.h"

#include <string>
#include <vector>

using namespace layoutedit;

namespace {

// A stub head "S" over two head rows (a b / c d), the label row
// (甲 1 2) and one data row (x y z) on the table's last line.
void titled(TCBETABModel& m) {
  build(m, {{56, 120, 176}, {96, 140, 176}, {56, 160, 176}, {56, 180, 176}, {56, 200, 176}},
        {{{56, 120, 96, 160}, "S"},
         {{96, 120, 136, 140}, "a"},
         {{136, 120, 176, 140}, "b"},
         {{96, 140, 136, 160}, "c"},
         {{136, 140, 176, 160}, "d"},
         {{56, 160, 96, 180}, "L"},
         {{96, 160, 136, 180}, "1"},
         {{136, 160, 176, 180}, "2"},
         {{56, 180, 96, 200}, "x"},
         {{96, 180, 136, 200}, "y"},
         {{136, 180, 176, 200}, "z"}});
}

std::vector<std::string> textsOf(TCBETABModel& m, const std::vector<std::int32_t>& cells) {
  std::vector<std::string> texts;
  for (std::int32_t s : cells) texts.push_back(m.pool().at(s)->text);
  return texts;
}

}  // namespace

TEST(CbetabTitleCells, EveryCellRightOfTheStubHeadButTheGridCellIsAHeadCell) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETAB w(nullptr, false);
  titled(w);
  w.GetTitleColCells();
  EXPECT_EQ(textsOf(w, w.headCells), (std::vector<std::string>{"a", "b", "c", "d", "1", "2", "y", "z"}));

  // The grid cell is left out wherever it lies.
  for (std::int32_t s = 0; s < w.pool().slotCount(); ++s)
    if (!w.pool().isFree(s) && w.pool().at(s)->text == "y") w.gridCell = s;
  w.GetTitleColCells();
  EXPECT_EQ(textsOf(w, w.headCells), (std::vector<std::string>{"a", "b", "c", "d", "1", "2", "z"}));
}

TEST(CbetabTitleCells, TheFirstDataRowBecomesOneGridCellEighteenPixelsDeepPerRow) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  diskTab definition(nullptr);
  definition.rowCount = 3;
  CurDiskTab = &definition;
  TCBETAB w(nullptr, false);
  titled(w);
  w.MakeOneCellForTuvo();
  CurDiskTab = nullptr;

  ASSERT_NE(w.gridCell, noSlot);
  const bx* g = w.pool().at(w.gridCell);
  // The whole row merged into the cell that was its first.
  EXPECT_EQ(g->left, 56);
  EXPECT_EQ(g->right, 176);
  EXPECT_EQ(g->top, 180);
  EXPECT_EQ(g->bottom, 200 + 18 * 3);
  EXPECT_EQ(g->text, "x");
  EXPECT_EQ(g->selected, 0);
  EXPECT_EQ(g->nextTop, noSlot);
  // The head above it is untouched.
  w.GetTitleColCells();
  EXPECT_EQ(textsOf(w, w.headCells), (std::vector<std::string>{"a", "b", "c", "d", "1", "2"}));
  EXPECT_EQ(problems(w), std::vector<std::string>{});
}
