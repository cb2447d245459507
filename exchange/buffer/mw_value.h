#pragma once
// One value handed to TMWBuffer::WriteFields, already turned into the bytes
// of its field: integers in decimal, booleans as "1"/"0", a character as its
// byte, floats in the general format with 18 significant digits, texts as
// their bytes (NULs included for counted texts, up to the NUL for C texts).
#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// A float in the general format with 18 significant digits.
std::string FloatToStrEx(long double value);

class MWValue {
 public:
  MWValue(int v) : bytes_(std::to_string(v)) {}
  MWValue(long v) : bytes_(std::to_string(v)) {}
  MWValue(long long v) : bytes_(std::to_string(v)) {}
  MWValue(unsigned v) : bytes_(std::to_string(v)) {}
  MWValue(unsigned long v) : bytes_(std::to_string(v)) {}
  MWValue(unsigned long long v) : bytes_(std::to_string(v)) {}
  MWValue(bool v) : bytes_(v ? "1" : "0") {}
  MWValue(char c) : bytes_(1, c) {}
  MWValue(double v) : bytes_(FloatToStrEx(v)) {}
  MWValue(long double v) : bytes_(FloatToStrEx(v)) {}
  // A NUL-terminated text; a null pointer gives an empty field.
  MWValue(const char* s) : bytes_(s ? s : "") {}
  // Counted texts: every byte, NULs included.
  MWValue(std::string_view s) : bytes_(s) {}
  MWValue(const std::string& s) : bytes_(s) {}

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace exchange
