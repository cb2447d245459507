#pragma once
// The text a supplementary-item box shows in data entry: the item's caption,
// its value for the current unit written right-aligned into a field of
// width + 2 characters (the value ends at character width + 1, one blank
// follows), and the item's unit.
#include <string>
#include <string_view>

// Longest text a box shows (bytes).
inline constexpr std::size_t itemBoxTextLimit = 127;

// Caption, value and unit are trimmed of blanks. A value longer than its
// field is shown whole (a number is never cut); the composed text is cut at
// itemBoxTextLimit bytes, never inside a double-byte character.
std::string composeItemText(std::string_view caption, std::string_view value, int width,
                            std::string_view unit);
