#pragma once
// A type library compiled into the module that implements it: the library,
// its dispatch interfaces with their properties and methods, the coclass and
// the enumerations. IDispatch answers names and checks types from it, and
// registration writes the library's entries from it.
#include "platform/com/guid.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace com {

// Type library flags.
enum : std::uint32_t { LIBFLAG_FRESTRICTED = 1, LIBFLAG_FCONTROL = 2, LIBFLAG_FHIDDEN = 4 };
// Interface flags.
enum : std::uint32_t { TYPEFLAG_FDUAL = 0x40, TYPEFLAG_FOLEAUTOMATION = 0x100, TYPEFLAG_FDISPATCHABLE = 0x1000 };
// Coclass flags.
enum : std::uint32_t { TYPEFLAG_FCANCREATE = 0x2, TYPEFLAG_FCONTROL = 0x20 };

struct PropertyDesc {
  std::string name;
  DISPID id = 0;
  VARTYPE type = VT_EMPTY;
  std::string typeName;  // e.g. "VARIANT_BOOL", "TxPrintScale", "OLE_COLOR"
  bool get = true;
  bool put = true;
  bool putref = false;
};

struct MethodDesc {
  std::string name;
  DISPID id = 0;
};

struct InterfaceDesc {
  std::string name;
  IID iid;
  std::string help;
  std::uint32_t flags = 0;
  std::vector<PropertyDesc> properties;
  std::vector<MethodDesc> methods;

  const PropertyDesc* property(DISPID id) const;
  const MethodDesc* method(DISPID id) const;
};

struct EnumDesc {
  std::string name;
  GUID guid;
  std::vector<std::pair<std::string, std::int32_t>> values;
};

struct CoClassDesc {
  std::string name;
  CLSID clsid;
  std::string help;
  std::uint32_t flags = 0;
  std::string defaultInterface;
  std::string defaultSource;
};

struct TypeLibDesc {
  std::string name;
  GUID libid;
  std::uint16_t major = 1;
  std::uint16_t minor = 0;
  LCID lcid = 0;
  std::string help;
  std::uint32_t flags = 0;
  std::vector<std::string> imports;  // e.g. "stdole2"
  std::vector<InterfaceDesc> interfaces;
  CoClassDesc coclass;
  std::vector<EnumDesc> enums;

  const InterfaceDesc* interface(std::string_view name) const;
  // "major.minor", e.g. "1.0".
  std::string versionText() const;
};

}  // namespace com
