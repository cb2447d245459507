// The layout reader over any bytes: the input is a table-layout file. It is
// loaded plainly and merged under a few table shapes (one guessed from the
// file's own counts as a standard layout would have them). A load either is
// refused, leaving an empty layout, or gives a model that keeps the model's
// invariants and that the model's operations walk, measure and edit without
// fault.
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "tables/layout/layout_invariants.h"
#include "tables/layout/layout_reader.h"

#include <string>

namespace {

// Walks every line and cell, measures and edits each cell (its text), then
// checks the model's invariants: the edits change texts only, so one check
// after them also judges the load.
void exercise(TCBETABModel& m) {
  const std::int32_t used = m.pool().slotCount() - m.pool().freeCount();
  int lines = 0, reached = 0;
  for (hx* l = m.firstLine; l; l = l->next) {
    FUZZ_CHECK(++lines <= used + 2);
    FUZZ_CHECK(m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx c;
      FUZZ_CHECK(m.readVMMCell(s, c));
      FUZZ_CHECK(c.topLine == l && c.bottomLine != nullptr);
      m.GetCellRect(c);
      FUZZ_CHECK(m.cellRect.left < m.cellRect.right && m.cellRect.top < m.cellRect.bottom);
      // An edit: the copy changed and written back.
      c.text += "x";
      m.saveVMMCell(s, c);
      ++reached;
    }));
    FUZZ_CHECK(m.walkBottomChain(l->firstAbove, [&](std::int32_t s) { FUZZ_CHECK(!m.pool().isFree(s)); }));
  }
  FUZZ_CHECK(reached == used);
  FUZZ_CHECK(m.lineCount() == lines);
  m.GetRect();
  FUZZ_CHECK(m.tableRect.left <= m.tableRect.right && m.tableRect.top <= m.tableRect.bottom);
  FUZZ_CHECK(layoutInvariantProblems(m).empty());
}

// One model for plain and one for merged loads, kept for the whole run:
// each load empties the model first, as the layout control's does when it
// loads another file, so building a pool of cells per input is not needed
// (that was nearly all of a run's time), and emptying it walks every slot.
// 64 slots hold every seed (the largest has 33 cells), and an input of a
// kilobyte or two (cells take 18 bytes each) can ask for more than it has.
TCBETABModel& modelFor(bool merged) {
  static TCBETABModel plain(false, 64);
  static TCBETABModel display(true, 64);
  return merged ? display : plain;
}

// One load as loadLayoutFile makes it (the model emptied, the file read,
// then loaded), with the file read once per input and copied for each load.
void loadOnce(const diskTable& file, const LayoutLoadContext& ctx, bool merged) {
  TCBETABModel& m = modelFor(merged);
  m.ClearAllTable();
  const std::int32_t slotTotal = m.pool().slotCount();
  diskTable table = file;
  if (merged ? table.loadMerged(m, ctx) : table.load(m, ctx)) {
    exercise(m);
  } else {
    FUZZ_CHECK(m.firstLine == nullptr);
    FUZZ_CHECK(m.pool().freeCount() == slotTotal);
  }
  // The next load empties the model again.
}

}  // namespace

int fuzzLayout(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  static const std::string path = fuzzing::scratchRoot() + "/T.TAB";
  FUZZ_CHECK(fuzzing::writeFile(path, fuzzing::bytesOf(data, size)));
  diskTable file(path);
  FUZZ_CHECK(file.readFile());

  loadOnce(file, {1, 1, '0'}, false);
  loadOnce(file, {7, 3, '1', true}, false);
  // The shape of a standard layout with these counts: r + 4 lines,
  // 3c + 3 + r(c + 2) cells.
  if (size >= 80) {
    const std::int32_t cells = static_cast<std::int16_t>(data[72] | data[73] << 8);
    const std::int32_t lines = static_cast<std::int16_t>(data[74] | data[75] << 8);
    const std::int32_t r = lines - 4;
    if (r >= 1 && r < 1000) {
      const std::int32_t c = (cells - 3 - 2 * r) / (3 + r);
      if (c >= 0) loadOnce(file, {c, r, '0'}, true);
    }
  }
  loadOnce(file, {1, 1, '0'}, true);
  loadOnce(file, {2, 2, '2', true, false, false}, true);
  loadOnce(file, {3, 3, '0', false, true, true}, true);
  return 0;
}
