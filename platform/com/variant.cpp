/*
 * Makes Variant values by setting the type tag and the one member that carries the value (num_ for
 * every number and for booleans, str_ for texts, unk_ for interfaces), and reads them back. toI4
 * accepts VT_I2, VT_I4, VT_UI4 and VT_BOOL; toBool is built on toI4; toString accepts only
 * VT_BSTR.
 */
#include "platform/com/variant.h"

namespace com {

Variant Variant::fromBool(bool b) {
  Variant v;
  v.vt_ = VT_BOOL;
  // Booleans keep their VARIANT_BOOL value, so toI4 on a true one yields -1, not 1.
  v.num_ = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::fromI2(std::int16_t x) {
  Variant v;
  v.vt_ = VT_I2;
  v.num_ = x;
  return v;
}

Variant Variant::fromI4(std::int32_t x) {
  Variant v;
  v.vt_ = VT_I4;
  v.num_ = x;
  return v;
}

Variant Variant::fromUI4(std::uint32_t x) {
  Variant v;
  v.vt_ = VT_UI4;
  v.num_ = x;
  return v;
}

Variant Variant::fromString(BSTR s) {
  Variant v;
  v.vt_ = VT_BSTR;
  v.str_ = std::move(s);
  return v;
}

Variant Variant::fromDispatch(IUnknown* p) {
  Variant v;
  v.vt_ = VT_DISPATCH;
  v.unk_ = ComPtr<IUnknown>(p);
  return v;
}

bool Variant::toI4(std::int32_t& out) const {
  switch (vt_) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI4:
      out = static_cast<std::int32_t>(num_);
      return true;
    default:
      return false;
  }
}

bool Variant::toBool(VARIANT_BOOL& out) const {
  std::int32_t n = 0;
  if (!toI4(n)) return false;
  out = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return true;
}

bool Variant::toString(BSTR& out) const {
  if (vt_ != VT_BSTR) return false;
  out = str_;
  return true;
}

}  // namespace com
