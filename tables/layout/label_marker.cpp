/*
 * Walks the layout's lines in order and, for each line, the cells along its top chain, stopping at
 * the first cell whose trimmed text equals the marker. The number of lines visited is capped by
 * the pool's slot count.
 */
#include "tables/layout/label_marker.h"

#include "platform/text/gb2312.h"
#include "tables/layout/layout_model.h"

#include <string>

std::int32_t findLabelMarker(const TCBETABModel& layout) {
  static const std::string marker = text::gbLiteral("甲");  // the layout's texts are GB2312
  std::int32_t found = noSlot;
  const int guard = layout.pool().slotCount();
  int lines = 0;
  for (const hx* l = layout.firstLine; l && found == noSlot && lines <= guard; l = l->next, ++lines)
    layout.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (found != noSlot) return;
      const bx* c = layout.pool().at(s);
      if (c && text::trim(c->text) == marker) found = s;
    });
  return found;
}
