#pragma once
// IDispatch: late-bound access to properties and methods by DISPID, with
// the names and types taken from a compiled-in type description.
#include "platform/com/type_description.h"
#include "platform/com/variant.h"

#include <string>
#include <vector>

namespace com {

enum : std::uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;

// Arguments, last one first as in every IDispatch call.
struct DispParams {
  std::vector<Variant> args;
  std::vector<DISPID> named;
};

// Filled when Invoke returns DISP_E_EXCEPTION.
struct ExcepInfo {
  BSTR source;
  BSTR description;
  HRESULT scode = S_OK;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  // The description of the interface this object dispatches.
  virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, const InterfaceDesc** info) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, const std::vector<BSTR>& names, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DispParams& params,
                         Variant* result, ExcepInfo* excep, std::uint32_t* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

// GetIDsOfNames over a description (names compared without regard to ASCII
// case, as automation clients expect).
HRESULT idsOfNames(const InterfaceDesc& desc, const std::vector<BSTR>& names, DISPID* ids);

// Calls Invoke with the usual arguments: a property get, a put of one value,
// a method without arguments.
HRESULT getProperty(IDispatch& d, DISPID id, Variant& out);
HRESULT putProperty(IDispatch& d, DISPID id, const Variant& value, std::uint16_t flags = DISPATCH_PROPERTYPUT);
HRESULT invokeMethod(IDispatch& d, DISPID id);

}  // namespace com
