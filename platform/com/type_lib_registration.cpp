/*
 * Writes and removes a type library's registry entries through the store, with one setValue or
 * deleteTree call per entry. Each call loads and saves the file itself, so a failure midway leaves
 * the entries already written in place.
 */
#include "platform/com/type_lib_registration.h"

#include <cstdio>

namespace com {

HRESULT RegisterTypeLib(RegistryStore& store, const TypeLibDesc& lib, const std::string& modulePath,
                        const std::string& helpDir, std::string* error) {
  const std::string libid = guidToString(lib.libid);
  const std::string root = "TypeLib\\" + libid + "\\" + lib.versionText();
  char lcid[16];
  // The locale is written as lowercase hex without padding: LCID 0 gives "0", and 0x409 gives
  // "409".
  std::snprintf(lcid, sizeof lcid, "%x", lib.lcid);
  const struct {
    std::string key, name, value;
  } rows[] = {
      {root, "", lib.help},
      {root + "\\FLAGS", "", std::to_string(lib.flags)},
      {root + "\\" + lcid + "\\win32", "", modulePath},
      {root + "\\HELPDIR", "", helpDir},
  };
  for (const auto& r : rows)
    if (HRESULT h = store.setValue(r.key, r.name, r.value, error); FAILED(h)) return h;
  for (const InterfaceDesc& i : lib.interfaces) {
    const std::string key = "Interface\\" + guidToString(i.iid);
    if (HRESULT h = store.setValue(key, "", i.name, error); FAILED(h)) return h;
    if (HRESULT h = store.setValue(key + "\\TypeLib", "", libid, error); FAILED(h)) return h;
    if (HRESULT h = store.setValue(key + "\\TypeLib", "Version", lib.versionText(), error); FAILED(h)) return h;
  }
  return S_OK;
}

HRESULT UnRegisterTypeLib(RegistryStore& store, const TypeLibDesc& lib, std::string* error) {
  // A missing interface key returns S_FALSE, which does not stop the loop.
  for (const InterfaceDesc& i : lib.interfaces)
    if (HRESULT h = store.deleteTree("Interface\\" + guidToString(i.iid), error); FAILED(h)) return h;
  // Removes the library's key with every version below it; S_FALSE for a library that was never
  // registered becomes S_OK.
  const HRESULT h = store.deleteTree("TypeLib\\" + guidToString(lib.libid), error);
  return FAILED(h) ? h : S_OK;
}

}  // namespace com
