/*
 * Copies the segment list into a vector while watching for a loop, checks the order and ends of
 * the list, then walks each segment's chain below and chain above, counting how many top and
 * bottom chains every slot enters. A final pass over every used pool slot checks those counts and
 * the cell's own shape. Problems pile up as text instead of stopping at the first, and every walk
 * is bounded, so a broken graph still yields a full report.
 */
#include "tables/layout/layout_invariants.h"

#include <map>
#include <set>

namespace {
// The number is the segment's position in list order, counting from zero at firstLine.
std::string at(const char* what, int line) { return std::string(what) + " (line " + std::to_string(line) + ")"; }
}  // namespace

std::vector<std::string> layoutInvariantProblems(const TCBETABModel& m) {
  std::vector<std::string> problems;
  const MyMem& pool = m.pool();
  std::vector<const hx*> lines;
  std::set<const hx*> seenLines;
  for (const hx* l = m.firstLine; l; l = l->next) {
    // A pointer seen twice means the list loops; stopping here keeps every later pass to one visit
    // per segment.
    if (!seenLines.insert(l).second) {
      problems.push_back("line list has a cycle");
      break;
    }
    lines.push_back(l);
  }
  // Positions in list order, used at the end to tell whether a cell's top segment comes before its
  // bottom one; segments outside the list are not in this map.
  std::map<const hx*, int> index;
  for (std::size_t i = 0; i < lines.size(); ++i) index[lines[i]] = static_cast<int>(i);

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const hx* a = lines[i - 1];
    const hx* b = lines[i];
    // At equal y the next segment must start at or right of the previous one's right end, so
    // overlaps count. For example, a at y 10 spanning 0 to 50 followed by b at y 10 starting at 40
    // is reported.
    if (b->y < a->y || (b->y == a->y && b->left < a->right))
      problems.push_back(at("lines out of order", static_cast<int>(i)));
  }
  if (!lines.empty()) {
    if (lines.front()->firstAbove != noSlot) problems.push_back("first line has cells above");
    if (lines.back()->firstBelow != noSlot) problems.push_back("last line has cells below");
    if (lines.back()->left != lines.front()->left || lines.back()->right != lines.front()->right)
      problems.push_back("last line does not span the table");
  }

  std::map<std::int32_t, int> inTop, inBottom;
  const std::int32_t limit = pool.slotCount();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const hx* l = lines[i];
    const int li = static_cast<int>(i);
    for (int side = 0; side < 2; ++side) {
      const bool below = side == 0;
      std::int32_t slot = below ? l->firstBelow : l->firstAbove;
      // Only interior segments must have cells on both sides; the first and last segments were
      // checked for the opposite case above.
      const bool expectCells = below ? i + 1 < lines.size() : i > 0;
      if (expectCells && slot == noSlot)
        problems.push_back(at(below ? "line without cells below" : "line without cells above", li));
      std::int32_t prev = noSlot;
      const bx* prevCell = nullptr;
      int steps = 0;
      while (slot != noSlot) {
        // More steps than there are pool slots can only mean the chain loops back on itself.
        if (++steps > limit) {
          problems.push_back(at("chain does not end", li));
          break;
        }
        const bx* c = pool.at(slot);
        if (!c || pool.isFree(slot)) {
          problems.push_back(at("chain reaches a free or invalid slot", li));
          break;
        }
        (below ? inTop : inBottom)[slot]++;
        if ((below ? c->topLine : c->bottomLine) != l)
          problems.push_back(at(below ? "cell's topLine is not its line" : "cell's bottomLine is not its line", li));
        if ((below ? c->top : c->bottom) != l->y) problems.push_back(at("cell edge off its line's y", li));
        if ((below ? c->prevTop : c->prevBottom) != prev) problems.push_back(at("backward link mismatch", li));
        if (!prevCell && c->left != l->left) problems.push_back(at("chain does not start at the line's left", li));
        if (prevCell && prevCell->right != c->left) problems.push_back(at("cells of a chain do not touch", li));
        prev = slot;
        prevCell = c;
        slot = below ? c->nextTop : c->nextBottom;
      }
      if (prevCell && prevCell->right != l->right)
        problems.push_back(at("chain does not end at the line's right", li));
    }
  }

  // Slots reached by no chain were never added to the maps, so operator[] yields 0 and the cell is
  // reported as being in 0 chains.
  for (std::int32_t s = 0; s < pool.slotCount(); ++s) {
    if (pool.isFree(s)) continue;
    const bx* c = pool.at(s);
    const std::string cell = "cell in slot " + std::to_string(s);
    if (inTop[s] != 1) problems.push_back(cell + " is in " + std::to_string(inTop[s]) + " top chains");
    if (inBottom[s] != 1) problems.push_back(cell + " is in " + std::to_string(inBottom[s]) + " bottom chains");
    if (c->topLine && c->bottomLine && index.count(c->topLine) && index.count(c->bottomLine) &&
        index[c->topLine] >= index[c->bottomLine])
      problems.push_back(cell + " has its top line below its bottom line");
    // Zero width or zero height also counts as empty, not just inverted edges.
    if (c->left >= c->right || c->top >= c->bottom) problems.push_back(cell + " is empty");
  }
  return problems;
}
