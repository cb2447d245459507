#pragma once
// VARIANT: the values that travel through IDispatch. Texts (BSTR) are
// UTF-16 strings; interface pointers hold a reference.
#include "platform/com/unknown.h"

#include <cstdint>
#include <string>

namespace com {

using BSTR = std::u16string;
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using OLE_COLOR = std::uint32_t;  // 0x00BBGGRR
using DISPID = std::int32_t;
using LCID = std::uint32_t;

enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI4 = 19,
};

class Variant {
 public:
  Variant() = default;
  static Variant fromBool(bool b);
  static Variant fromI2(std::int16_t v);
  static Variant fromI4(std::int32_t v);
  static Variant fromUI4(std::uint32_t v);
  static Variant fromString(BSTR s);
  static Variant fromDispatch(IUnknown* p);  // takes a new reference

  VARTYPE vt() const { return vt_; }
  // The value converted to the asked type; false when it does not convert
  // (a text to a number, an interface to anything but an interface).
  bool toI4(std::int32_t& out) const;
  bool toBool(VARIANT_BOOL& out) const;  // any non-zero number is true
  bool toString(BSTR& out) const;
  IUnknown* unknown() const { return unk_.get(); }

 private:
  VARTYPE vt_ = VT_EMPTY;
  std::int64_t num_ = 0;
  BSTR str_;
  ComPtr<IUnknown> unk_;
};

}  // namespace com
