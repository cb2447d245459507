#pragma once
// IProvideClassInfo2: what an object says of its own class, so that a
// container can find the class's description and the event interface it
// has to connect to without knowing the class in advance.
#include "platform/com/type_description.h"
#include "platform/com/unknown.h"

namespace com {

enum : std::uint32_t { GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1 };

struct IProvideClassInfo2 : IUnknown {
  // The type library that describes the object's class (its coclass, the
  // interfaces and the library's version).
  virtual HRESULT GetClassInfo(const TypeLibDesc** info) = 0;
  // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the identifier of the default source
  // (event) interface; any other kind is E_INVALIDARG.
  virtual HRESULT GetGUID(std::uint32_t kind, GUID* guid) = 0;

 protected:
  ~IProvideClassInfo2() = default;
};

}  // namespace com
