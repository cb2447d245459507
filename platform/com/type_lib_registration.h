#pragma once
// Registering a type library in the store: the library's key with its
// version, flags, the module it lives in and its help directory, and one
// key per interface pointing back at the library.
#include "platform/com/registry_store.h"
#include "platform/com/type_description.h"

namespace com {

// Writes TypeLib\{libid}\<major.minor> (= help string) with FLAGS,
// 0\win32 (= modulePath) and HELPDIR (= helpDir), and for each interface
// Interface\{iid} (= name) with TypeLib (= {libid}, value Version). A
// failed write returns its HRESULT and the system's message in error.
HRESULT RegisterTypeLib(RegistryStore& store, const TypeLibDesc& lib, const std::string& modulePath,
                        const std::string& helpDir, std::string* error = nullptr);
// Removes what RegisterTypeLib wrote.
HRESULT UnRegisterTypeLib(RegistryStore& store, const TypeLibDesc& lib, std::string* error = nullptr);

}  // namespace com
