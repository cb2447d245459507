#pragma once
// The frames of the text export's cells: which sides are drawn heavy
// (`GetFrameStyle`) and the junction glyph at each corner of a cell, from the
// cell's own sides and those of the cells meeting it there.
#include "tables/layout/layout_model.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

// Sets frameStyle of every cell: 8 top, 4 bottom, 2 left, 1 right for each
// side of type 粗线, 双细线 or 文武线; 细线 and 空线 stay light (in the text
// every cell edge is drawn).
void GetFrameStyle(TCBETABModel& model);

class FrameCorners {
 public:
  // Indexes the cells of the model (whose frameStyle must be set) once, so
  // that each corner is found without walking the layout again.
  explicit FrameCorners(const TCBETABModel& model);

  // The corner glyphs of a cell.
  std::string_view GetLeftUpIndent(const bx& c) const;
  std::string_view GetLeftDownIndent(const bx& c) const;
  std::string_view GetRightUpIndent(const bx& c) const;
  std::string_view GetRightDownIndent(const bx& c) const;

 private:
  // The arm pointing up from (x, y) or down from it: the first cell in
  // layout order whose right edge is at x (its right side decides heavy),
  // or else whose left edge is at x (its left side), with bottom (up arm) or
  // top (down arm) at y. 0 none, 1 light, 2 heavy.
  int arm(std::int32_t x, std::int32_t y, bool upwards) const;
  bool topHeavy(std::int32_t slot) const;
  bool bottomHeavy(std::int32_t slot) const;

  struct Hit {
    int order;   // position in layout order
    bool heavy;  // the matching side is heavy
  };
  using Key = std::pair<std::int32_t, std::int32_t>;
  // (edge x, edge y) -> the first cell in layout order with it.
  std::map<Key, Hit> rightBottom_, leftBottom_, rightTop_, leftTop_;
  const TCBETABModel& model_;
};
