#pragma once
// Numbers as the text of numeric fields.
#include <optional>
#include <string>
#include <string_view>

namespace dbf {

// value with exactly dec decimals, rounded half away from zero on its
// shortest decimal form (15 significant digits), right-justified in width.
// nullopt when it does not fit the width or is not finite.
std::optional<std::string> formatNumber(double value, int width, int dec);

// The number a field text holds: blanks around it are ignored; a blank text
// is 0. nullopt when the text is not a plain decimal number.
std::optional<double> parseNumber(std::string_view text);

// The leading number of a text the way a field value is read (what follows
// it is ignored; no number reads 0).
double leadingNumber(std::string_view text);

}  // namespace dbf
