// Random sequences of edge moves, line insertions and line deletions on a
// standard layout loaded from a layout file: after every step the line and
// cell graph must be sound, and a step that beeps must have changed nothing.
#include "layout_edit_fixture.h"

#include "tables/layout/layout_reader.h"
#include "tables/print/page_setup.h"

#include <QTemporaryDir>

#include <map>
#include <random>

using namespace layoutedit;

TEST(LayoutEditRandom, EveryStepKeepsTheGraphSound) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  resetPageSetup();
  const std::string path = writeStartLayout(dir.path().toStdString());

  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TCBETABModel m;
    ASSERT_TRUE(loadLayoutFile(path, m, {3, 4, '0'}, false));
    EXPECT_SOUND(m);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::map<std::string, int> done;  // operations that changed the layout
    for (int step = 0; step < 600; ++step) {
      const auto ids = usedSlots(m);
      ASSERT_FALSE(ids.empty());
      const std::int32_t slot = ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
      bx c;
      ASSERT_TRUE(m.readVMMCell(slot, c));
      m.originX = pick(0, 3) == 0 ? -pick(0, 40) : 0;
      m.originY = pick(0, 3) == 0 ? -pick(0, 40) : 0;
      m.zoom = pick(0, 4) == 0 ? 150.0 : 100.0;  // line positions are unscaled first
      // A random block and active cell for the block forms; fewer cells
      // make merges likelier once the layout has grown.
      const bool many = ids.size() > 150;
      m.ClearBlock();
      for (std::int32_t s : ids)
        if (pick(0, 9) < (many ? 6 : 3)) m.pool().at(s)->selected = 1, m.blockSelected = 1;
      m.activeCell = pick(0, 2) == 0 ? noSlot : ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
      m.curSlot = slot;

      const std::string before = picture(m, false);
      const int beeps = seam.beeps;
      const int op = pick(0, many ? 13 : 11);
      std::string name;
      switch (op) {
        case 0: name = "rightExtend"; m.rightExtend(c.right + m.originX + pick(-60, 60), slot); break;
        case 1: name = "downExtend"; m.downExtend(c.bottom + m.originY + pick(-40, 40), slot); break;
        case 2: name = "DeleteShortVolLine"; m.DeleteShortVolLine(); break;
        case 3:
        case 4: name = "InsertShorthx"; m.InsertShorthx(c.top + m.originY + pick(-2, c.bottom - c.top + 2)); break;
        case 5: name = "InsertLonghx"; m.InsertLonghx(m.tableRect.top + m.originY + pick(-5, m.tableRect.bottom - m.tableRect.top + 5)); break;
        case 6: name = "bInsertShorthx"; m.bInsertShorthx(c.top + m.originY + pick(1, 40)); break;
        case 7: name = "blockRow"; if (!many) m.blockRow(); break;
        case 8: name = "DeleteShortVx"; m.DeleteShortVx(); break;
        default:
          if (op % 2) {
            name = "DelHengS";
            m.DelHengS();
          } else {
            name = "DeleteShorthx";
            m.DeleteShorthx();
          }
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + " " + name);
      auto p = problems(m);
      ASSERT_TRUE(p.empty()) << p.front();
      const std::string after = picture(m, false);
      if (seam.beeps != beeps) EXPECT_EQ(after, before);
      else if (after != before) ++done[name];
      EXPECT_TRUE(m.activeCell == noSlot || !m.pool().isFree(m.activeCell));
    }
    for (const char* op : {"rightExtend", "downExtend", "DeleteShortVolLine", "InsertShorthx", "InsertLonghx",
                           "bInsertShorthx", "DeleteShortVx", "DelHengS", "DeleteShorthx"})
      EXPECT_GT(done[op], 0) << op;
  }
}
