// Random sequences of every structure edit on a standard layout loaded from
// a layout file: vertical and horizontal lines, edge moves, merges, step
// resizes, head rows and moves. After every step the line and cell graph
// must be sound, and a step that beeps must have changed nothing.
#include "layout_edit_fixture.h"

#include "tables/layout/layout_reader.h"
#include "tables/print/page_setup.h"

#include <QTemporaryDir>

#include <map>
#include <random>

using namespace layoutedit;

// Four seeds of 500 random steps each. Every step picks a cell, a viewport, a block and one of
// twenty operations, then checks the graph and the beep-or-change rule.
TEST(LayoutEditRandom, EveryOperationMixedKeepsTheGraphSound) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  resetPageSetup();
  const std::string path = writeStartLayout(dir.path().toStdString());

  const std::vector<std::string> ops = {
      "rightExtend", "downExtend",   "DeleteShortVolLine", "InsertShorthx",     "InsertLonghx", "DeleteShortVx",
      "DeleteShorthx", "InsertShortVolLine", "bInsertShortVolLine", "InsertLongVolLine", "insertOneCol", "blockCol",
      "makeToOne",   "xia_kuo",      "up_shou",            "right_kuo",         "right_shou",   "insertTabHead",
      "deleteOneRow", "LocateChange"};
  std::map<std::string, int> done;  // operations that changed the layout
  // done accumulates over all seeds, so the final check needs each operation to change the layout
  // at least once in the 2000 steps combined.
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TCBETABModel m;
    // Each seed reloads the same file, so one seed's edits never carry over into the next.
    ASSERT_TRUE(loadLayoutFile(path, m, {3, 4, '0'}, false));
    EXPECT_SOUND(m);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 500; ++step) {
      const auto ids = usedSlots(m);
      ASSERT_FALSE(ids.empty());
      auto anyCell = [&] { return ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))]; };
      const std::int32_t slot = anyCell();
      bx c;
      ASSERT_TRUE(m.readVMMCell(slot, c));
      // In a quarter of the steps the origin moves up to 40 left or up, and in a fifth the zoom is
      // 150. Operations take window coordinates, so the targets below add the origin back.
      m.originX = pick(0, 3) == 0 ? -pick(0, 40) : 0;
      m.originY = pick(0, 3) == 0 ? -pick(0, 40) : 0;
      m.zoom = pick(0, 4) == 0 ? 150.0 : 100.0;
      // A block: either random cells or a rectangle of neighbours, which
      // merges can take.
      const bool many = ids.size() > 150;
      m.ClearBlock();
      // Half the steps select random cells, each with chance 3/10, or 1/10 once more than 150
      // cells exist. The other half select the current cell and sometimes the next cell along its
      // top line.
      if (pick(0, 1)) {
        for (std::int32_t s : ids)
          if (pick(0, 9) < (many ? 1 : 3)) m.pool().at(s)->selected = 1, m.blockSelected = 1;
      } else {
        m.pool().at(slot)->selected = 1;
        m.blockSelected = 1;
        if (bx* n = m.pool().at(c.nextTop); n && c.nextTop != noSlot && pick(0, 1)) n->selected = 1;
      }
      m.activeCell = pick(0, 2) == 0 ? noSlot : anyCell();
      m.curSlot = slot;
      // Steps range from -2 to 30, so zero and negative steps are tried too.
      m.stepWidth = pick(-2, 30);
      m.stepHeight = pick(-2, 30);

      const std::string& name = ops[static_cast<std::size_t>(pick(0, static_cast<int>(ops.size()) - 1))];
      // These end in-cell editing first, whatever they then do.
      if (name == "makeToOne" || name == "LocateChange" || name == "insertTabHead" || name == "deleteOneRow")
        m.activeCell = noSlot;
      // The selection flags are left out of the picture, so an operation that clears the selection
      // without touching the structure does not count as a change.
      const std::string before = picture(m, false);
      const int beeps = seam.beeps;
      // Targets lie near the chosen cell or the table, in window coordinates, including a few
      // units outside them. blockCol is skipped once the layout has over 150 cells.
      if (name == "rightExtend") m.rightExtend(c.right + m.originX + pick(-60, 60), slot);
      else if (name == "downExtend") m.downExtend(c.bottom + m.originY + pick(-40, 40), slot);
      else if (name == "DeleteShortVolLine") m.DeleteShortVolLine();
      else if (name == "InsertShorthx") m.InsertShorthx(c.top + m.originY + pick(-2, c.bottom - c.top + 2));
      else if (name == "InsertLonghx") m.InsertLonghx(m.tableRect.top + m.originY + pick(-5, m.tableRect.bottom - m.tableRect.top + 5));
      else if (name == "DeleteShortVx") m.DeleteShortVx();
      else if (name == "DeleteShorthx") m.DeleteShorthx();
      else if (name == "InsertShortVolLine") m.InsertShortVolLine(c.left + m.originX + pick(-2, c.right - c.left + 2));
      else if (name == "bInsertShortVolLine") m.bInsertShortVolLine(c.left + m.originX + pick(1, 40));
      else if (name == "InsertLongVolLine") m.InsertLongVolLine(m.tableRect.left + m.originX + pick(-5, m.tableRect.right - m.tableRect.left + 5));
      else if (name == "insertOneCol") m.insertOneCol(slot, pick(-5, 40));
      else if (name == "blockCol") { if (!many) m.blockCol(); }
      else if (name == "makeToOne") m.makeToOne();
      else if (name == "xia_kuo") m.xia_kuo(0);
      else if (name == "up_shou") m.up_shou(0);
      else if (name == "right_kuo") m.right_kuo(0);
      else if (name == "right_shou") m.right_shou(0);
      else if (name == "insertTabHead") m.insertTabHead();
      else if (name == "deleteOneRow") m.deleteOneRow();
      else if (name == "LocateChange") m.LocateChange(pick(-20, 20), pick(-20, 20));
      // The trace is added after the operation, so it labels only the checks that follow.
      SCOPED_TRACE("step " + std::to_string(step) + " " + name);
      auto p = problems(m);
      ASSERT_TRUE(p.empty()) << p.front();
      const std::string after = picture(m, false);
      // A beeping step must leave the picture unchanged; otherwise any difference counts as a
      // change for that operation.
      if (seam.beeps != beeps) EXPECT_EQ(after, before);
      else if (after != before) ++done[name];
      // The active cell, when set, must never point at a slot returned to the pool.
      EXPECT_TRUE(m.activeCell == noSlot || !m.pool().isFree(m.activeCell));
      EXPECT_EQ(m.zoom == 150.0 || m.zoom == 100.0, true);
    }
  }
  for (const std::string& op : ops) EXPECT_GT(done[op], 0) << op;
}
