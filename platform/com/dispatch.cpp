/*
 * Helpers over a dispatch interface: name lookup against an interface description, and thin
 * wrappers that build the argument block for a property get, a property put or an argument-less
 * method call.
 */
#include "platform/com/dispatch.h"

#include <cctype>

namespace com {

namespace {

bool sameName(const BSTR& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t c = a[i];
    // Matching ignores ASCII case; any character above 127 in the requested name makes it unknown.
    if (c > 127) return false;
    if (std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

HRESULT idsOfNames(const InterfaceDesc& desc, const std::vector<BSTR>& names, DISPID* ids) {
  if (!ids) return E_POINTER;
  HRESULT result = S_OK;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ids[i] = -1;  // DISPID_UNKNOWN
    // Only the first name is a member; the rest would be argument names, so each one stays -1 and
    // the call reports DISP_E_UNKNOWNNAME.
    if (i > 0) {
      result = DISP_E_UNKNOWNNAME;  // no member here takes named arguments
      continue;
    }
    bool found = false;
    for (const PropertyDesc& p : desc.properties)
      if (sameName(names[i], p.name)) ids[i] = p.id, found = true;
    // Methods are scanned after properties, so when both carry the name the method's id is the one
    // returned.
    for (const MethodDesc& m : desc.methods)
      if (sameName(names[i], m.name)) ids[i] = m.id, found = true;
    if (!found) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT getProperty(IDispatch& d, DISPID id, Variant& out) {
  DispParams none;
  return d.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, none, &out, nullptr, nullptr);
}

HRESULT putProperty(IDispatch& d, DISPID id, const Variant& value, std::uint16_t flags) {
  DispParams params;
  params.args.push_back(value);
  // The value goes as the single named argument DISPID_PROPERTYPUT; flags are passed through as
  // the invoke kind.
  params.named.push_back(DISPID_PROPERTYPUT);
  return d.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, nullptr, nullptr, nullptr);
}

HRESULT invokeMethod(IDispatch& d, DISPID id) {
  DispParams none;
  return d.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none, nullptr, nullptr, nullptr);
}

}  // namespace com
