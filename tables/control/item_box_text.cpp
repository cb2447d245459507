/*
 * Builds a box's text as the caption, then the value padded on the left to width + 1 characters,
 * then a blank and the unit.
 */
#include "tables/control/item_box_text.h"

#include "platform/text/gb2312.h"

std::string composeItemText(std::string_view caption, std::string_view value, int width,
                            std::string_view unit) {
  const std::string v = text::trim(value);
  // A negative width counts as zero. Width 3 with value "12" gives a field of 4 and two spaces of
  // padding, "  12".
  const std::size_t field = static_cast<std::size_t>(std::max(width, 0)) + 1;
  std::string out = text::trim(caption);
  if (v.size() < field) out.append(field - v.size(), ' ');
  out += v;
  out += ' ';
  out += text::trim(unit);
  return text::cut(out, itemBoxTextLimit);
}
