// Layout files whose loaded graph breaks the model's invariants (kept
// fuzzing inputs, each named after the invariant it breaks) are refused with
// the reader's message, leaving an empty layout and the page set-up as it
// was; damaged files the model can hold and sound files of every shape
// still load and keep the invariants. (The fuzzing harness replays all of
// them and also walks, measures and edits what loaded.)
#include "tables/layout/layout_invariants.h"
#include "tables/layout/layout_reader.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/print/page_setup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class DamagedLayouts : public ::testing::Test {
 protected:
  void SetUp() override { resetPageSetup(); }
  void TearDown() override { resetPageSetup(); }
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

TEST_F(DamagedLayouts, GraphsBreakingTheInvariantsAreRefused) {
  const auto dir = std::filesystem::path(ZEMB_SOURCE_DIR) / "fuzz" / "regressions" / "layout";
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("accepted-")) continue;  // damage the model can hold: see below
    SCOPED_TRACE(name);
    ++files;
    // As they were found: one column and one row, except the file with the
    // lines out of order (a base table of 7 columns and 3 rows) and the one
    // whose merged load (3 columns, 3 rows, the analysis result view) kept a
    // line without a single cell.
    LayoutLoadContext ctx{1, 1, '0'};
    bool merged = false;
    if (name.starts_with("lines_out_of_order")) ctx = {7, 3, '0', true};
    if (name.starts_with("lines_without_any_cell")) ctx = {3, 3, '0', false, true, true}, merged = true;
    seam.events.clear();
    pageSetup.zoom = 55;
    TCBETABModel m(merged, 512);
    EXPECT_FALSE(loadLayoutFile(e.path().string(), m, ctx, merged));
    EXPECT_EQ(m.firstLine, nullptr);
    EXPECT_EQ(m.pool().freeCount(), 512);
    EXPECT_TRUE(m.textBoxes.empty() && m.itemBoxes.empty());
    ASSERT_EQ(seam.events.size(), 1u);
    EXPECT_EQ(seam.lastText(), QStringLiteral("文件格式不对"));
    EXPECT_EQ(pageSetup.zoom, 55);
  }
  EXPECT_EQ(files, 10);
}

// Damage outside the graph (attribute codes, cell texts) loads, and the
// model keeps its invariants.
TEST_F(DamagedLayouts, DamageTheModelCanHoldIsAccepted) {
  const auto dir = std::filesystem::path(ZEMB_SOURCE_DIR) / "fuzz" / "regressions" / "layout";
  for (const char* name : {"accepted-damaged-attributes.TAB", "accepted-damaged-cell-text.TAB"}) {
    SCOPED_TRACE(name);
    for (bool merged : {false, true}) {
      TCBETABModel m(false, 512);
      ASSERT_TRUE(loadLayoutFile((dir / name).string(), m, {1, 1, '0'}, merged));
      EXPECT_TRUE(layoutInvariantProblems(m).empty());
    }
  }
  EXPECT_TRUE(seam.events.empty());
}

TEST_F(DamagedLayouts, SoundLayoutsStillLoadPlainAndMerged) {
  QTemporaryDir tmp;
  const std::string path = tmp.path().toStdString() + "/T.TAB";
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"a", "b", "c"};
  plan.rowNames = {"r1", "r2"};
  struct Case {
    testsupport::LayoutSketch sketch;
    LayoutLoadContext ctx;
  };
  const Case cases[] = {
      {testsupport::standardLayout(plan), {3, 2, '0'}},
      {testsupport::blockLayout(3, 4, 2, true), {4, 2, '0'}},
      {testsupport::blockLayout(1, 1, 1, false), {1, 1, '0'}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testsupport::writeLayoutFile(path, c.sketch));
    for (bool merged : {false, true}) {
      SCOPED_TRACE(merged);
      TCBETABModel m;
      ASSERT_TRUE(loadLayoutFile(path, m, c.ctx, merged));
      EXPECT_TRUE(layoutInvariantProblems(m).empty());
    }
  }
  EXPECT_TRUE(seam.events.empty());
}

}  // namespace
