#pragma once
// Small layouts built straight into a model for the structure-editing
// tests, and a text picture of a model to compare against.
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/layout/layout_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace layoutedit {

struct Line {
  std::int32_t left, y, right;
};
struct Cell {
  LayoutRect rect;
  std::string text;
};

// Lines in list order; cells take ids in the order given. Each cell hangs
// from the segment at its top and stands on the one at its bottom.
inline void build(TCBETABModel& m, const std::vector<Line>& lines, const std::vector<Cell>& cells) {
  std::vector<hx*> ls;
  for (const Line& l : lines) {
    hx* h = m.Inithx();
    h->left = l.left;
    h->y = l.y;
    h->right = l.right;
    if (!ls.empty()) ls.back()->next = h;
    ls.push_back(h);
  }
  m.firstLine = ls.front();
  auto segmentAt = [&](std::int32_t y, std::int32_t x) -> hx* {
    for (hx* h : ls)
      if (h->y == y && h->left <= x && x < h->right) return h;
    ADD_FAILURE() << "no segment at " << x << "," << y;
    return nullptr;
  };
  std::vector<std::int32_t> ids;
  for (const Cell& c : cells) {
    const std::int32_t s = m.pool().alloc();
    bx r;
    r.left = c.rect.left;
    r.top = c.rect.top;
    r.right = c.rect.right;
    r.bottom = c.rect.bottom;
    r.text = c.text;
    r.topLine = segmentAt(r.top, r.left);
    r.bottomLine = segmentAt(r.bottom, r.left);
    m.saveVMMCell(s, r);
    ids.push_back(s);
  }
  for (hx* h : ls) {
    for (int side = 0; side < 2; ++side) {
      std::vector<std::int32_t> chain;
      for (std::int32_t s : ids) {
        const bx* c = m.pool().at(s);
        if ((side == 0 ? c->topLine : c->bottomLine) == h) chain.push_back(s);
      }
      std::sort(chain.begin(), chain.end(),
                [&](std::int32_t a, std::int32_t b) { return m.pool().at(a)->left < m.pool().at(b)->left; });
      for (std::size_t i = 0; i < chain.size(); ++i) {
        bx* c = m.pool().at(chain[i]);
        const std::int32_t prev = i ? chain[i - 1] : noSlot;
        const std::int32_t next = i + 1 < chain.size() ? chain[i + 1] : noSlot;
        if (side == 0) c->prevTop = prev, c->nextTop = next;
        else c->prevBottom = prev, c->nextBottom = next;
      }
      (side == 0 ? h->firstBelow : h->firstAbove) = chain.empty() ? noSlot : chain.front();
    }
  }
  m.GetRect();
}

// A regular grid of rows x columns cells of w x h at (56, 120); cell texts
// name row and column ("r0c1").
inline void grid(TCBETABModel& m, int rows, int columns, int w = 40, int h = 20, bool texts = true) {
  std::vector<Line> lines;
  std::vector<Cell> cells;
  for (int i = 0; i <= rows; ++i) lines.push_back({56, 120 + i * h, 56 + columns * w});
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      cells.push_back({{56 + j * w, 120 + i * h, 56 + (j + 1) * w, 120 + (i + 1) * h},
                       texts ? "r" + std::to_string(i) + "c" + std::to_string(j) : ""});
  build(m, lines, cells);
}

// The segments in list order: "y:left-right ...".
inline std::string lines(const TCBETABModel& m) {
  std::ostringstream o;
  for (const hx* l = m.firstLine; l; l = l->next) o << (l == m.firstLine ? "" : " ") << l->y << ':' << l->left << '-' << l->right;
  return o.str();
}

// The cells line by line from the top, left to right along each line's
// cells below: "slot[left,top,right,bottom]" and the text when it has one.
inline std::string cells(const TCBETABModel& m) {
  std::ostringstream o;
  bool first = true;
  for (const hx* l = m.firstLine; l; l = l->next)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = m.pool().at(s);
      o << (first ? "" : " ") << s << '[' << c->left << ',' << c->top << ',' << c->right << ',' << c->bottom << ']';
      if (!c->text.empty()) o << '\'' << c->text << '\'';
      first = false;
    });
  return o.str();
}

// Everything a structure edit may change, to compare a layout with itself.
inline std::string picture(const TCBETABModel& m, bool withSelection = true) {
  std::ostringstream o;
  o << lines(m) << " | " << cells(m) << " |";
  for (const hx* l = m.firstLine; l; l = l->next)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = m.pool().at(s);
      o << ' ' << int(c->topType) << int(c->bottomType) << int(c->leftType) << int(c->rightType)
        << (withSelection ? int(c->selected) : 0) << ':' << c->prevTop << '/' << c->nextTop << '/' << c->prevBottom << '/'
        << c->nextBottom;
    });
  o << " | free " << m.pool().freeCount() << " active " << m.activeCell;
  return o.str();
}

// The invariants of the line and cell graph, plus: the cells fill the
// table's rectangle exactly (their areas add up to it).
inline std::vector<std::string> problems(const TCBETABModel& m) {
  auto p = testsupport::layoutInvariantProblems(m);
  if (!m.firstLine) return p;
  const hx* last = m.firstLine;
  while (last->next) last = last->next;
  long long area = 0;
  for (const hx* l = m.firstLine; l; l = l->next)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = m.pool().at(s);
      area += static_cast<long long>(c->right - c->left) * (c->bottom - c->top);
    });
  const long long table =
      static_cast<long long>(m.firstLine->right - m.firstLine->left) * (last->y - m.firstLine->y);
  if (area != table) p.push_back("cells cover " + std::to_string(area) + " of " + std::to_string(table));
  return p;
}

// The expected picture of a regular grid with these edges (ids row by row).
inline std::string gridLines(const std::vector<int>& xs, const std::vector<int>& ys) {
  std::string o;
  for (int y : ys) o += (o.empty() ? "" : " ") + std::to_string(y) + ':' + std::to_string(xs.front()) + '-' + std::to_string(xs.back());
  return o;
}
inline std::string gridCells(const std::vector<int>& xs, const std::vector<int>& ys) {
  std::string o;
  int s = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i)
    for (std::size_t j = 0; j + 1 < xs.size(); ++j)
      o += (o.empty() ? "" : " ") + std::to_string(s++) + '[' + std::to_string(xs[j]) + ',' + std::to_string(ys[i]) + ',' +
           std::to_string(xs[j + 1]) + ',' + std::to_string(ys[i + 1]) + ']';
  return o;
}

#define EXPECT_SOUND(m)                                   \
  do {                                                    \
    auto problems_ = layoutedit::problems(m);             \
    EXPECT_TRUE(problems_.empty()) << problems_.front();  \
  } while (0)

inline void select(TCBETABModel& m, std::initializer_list<std::int32_t> ids) {
  for (std::int32_t s : ids) m.pool().at(s)->selected = 1;
  m.blockSelected = 1;
}

// One case of an operation table: a starting layout, the operation, and the
// lines, cells and beeps expected after it; the graph stays sound.
struct EditCase {
  const char* name;
  std::function<void(TCBETABModel&)> setup;
  std::function<void(TCBETABModel&)> op;
  std::string lines, cells;
  int beeps = 0;
};

inline void runCase(const EditCase& c) {
  SCOPED_TRACE(c.name);
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  c.setup(m);
  c.op(m);
  EXPECT_EQ(lines(m), c.lines);
  EXPECT_EQ(cells(m), c.cells);
  EXPECT_EQ(seam.beeps, c.beeps);
  EXPECT_SOUND(m);
}

// One row of three cells 40 x 40.
inline void row3(TCBETABModel& m) { grid(m, 1, 3, 40, 40); }

// The slots of every cell the lines reach, line by line.
inline std::vector<std::int32_t> usedSlots(const TCBETABModel& m) {
  std::vector<std::int32_t> v;
  for (const hx* l = m.firstLine; l; l = l->next) m.walkTopChain(l->firstBelow, [&](std::int32_t s) { v.push_back(s); });
  return v;
}

// The standard layout the random edit runs start from (3 columns, 4 rows),
// written as dir/T.TAB; its path.
inline std::string writeStartLayout(const std::string& dir) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"产量", "产值", "利润"};
  plan.units = {"吨", "万元", "万元"};
  plan.rowNames = {"总计", "工业", "农业", "其他"};
  const std::string path = dir + "/T.TAB";
  EXPECT_TRUE(testsupport::writeLayoutFile(path, testsupport::standardLayout(plan)));
  return path;
}

}  // namespace layoutedit
