/*
 * Looks up members of a compiled-in description by linear scan and returns the first match, or
 * null when none matches.
 */
#include "platform/com/type_description.h"

namespace com {

const PropertyDesc* InterfaceDesc::property(DISPID id) const {
  for (const PropertyDesc& p : properties)
    if (p.id == id) return &p;
  return nullptr;
}

const MethodDesc* InterfaceDesc::method(DISPID id) const {
  for (const MethodDesc& m : methods)
    if (m.id == id) return &m;
  return nullptr;
}

const InterfaceDesc* TypeLibDesc::interface(std::string_view n) const {
  // Interface names must match exactly, case included.
  for (const InterfaceDesc& i : interfaces)
    if (i.name == n) return &i;
  return nullptr;
}

// Major 1 and minor 0 give "1.0".
std::string TypeLibDesc::versionText() const { return std::to_string(major) + "." + std::to_string(minor); }

}  // namespace com
