// The registration operation of the control class: the class and ProgID
// keys, the control's settings and the type library, written one step at a
// time into the registration store.
#include "analysis/control/quelvora_form_x_impl.h"
#include "platform/com/registry_store.h"
#include "platform/com/type_lib_registration.h"

#include <QString>

#include <stdexcept>

namespace quelvora {

using namespace com;

namespace {

// Written as the ThreadingModel value under the InprocServer32 key.
constexpr const char* kThreadingModel = "Apartment";
// Written as decimal text, the default value of the MiscStatus\1 key in step 11.
constexpr long kMiscStatus = 131473;  // recompose-on-resize | can't-link-inside | inside-out | ...
// Appended to the module path after a comma, so a module at /m/q.so gives "/m/q.so,1" for
// ToolboxBitmap32.
constexpr int kToolboxBitmap = 1;
constexpr const char* kVerbName = "Properties";
constexpr int kVerbFlags = 0;
// Steps 14 and 15 join the three verb values with commas into "Properties,0,2" under Verb\0.
constexpr int kVerbAttributes = 2;

// A key that cannot be written stops the registration with the system's message.
class RegistryError : public std::runtime_error {
 public:
  RegistryError(HRESULT h, const std::string& message) : std::runtime_error(message), code(h) {}
  HRESULT code;
};

// Throws at the first key that fails. Registration then stops there, and the keys written before
// it stay in the store.
void write(RegistryStore& store, const std::string& key, const std::string& name, const std::string& value) {
  std::string error;
  const HRESULT h = store.setValue(key, name, value, &error);
  if (FAILED(h)) throw RegistryError(h, error);
}

}  // namespace

// With doRegister false, the class tree and then the ProgID tree are deleted. Otherwise steps 2 to
// 15 run in order: each one writes a key, and step 9 registers the type library. Any thrown error
// ends up in the catch.
HRESULT TQuelvoraFormXImpl::UpdateRegistry(bool doRegister, const std::string& storePath,
                                           const std::string& modulePath) {
  // 1. The description and version come from the type library.
  const TypeLibDesc& lib = quelvoraTypeLib();
  // This is the coclass help text of the type description. It becomes the default value of both
  // the class key and the ProgID key.
  const std::string description = lib.coclass.help;
  const std::string version = lib.versionText();
  const std::string clsid = guidToString(CLSID_QuelvoraFormX);
  const std::string classKey = "CLSID\\" + clsid;
  RegistryStore store(storePath);
  try {
    if (!doRegister) {
      std::string error;
      HRESULT h = store.deleteTree(classKey, &error);
      // The ProgID tree is deleted only if the class tree was deleted; the error text then comes
      // from whichever delete failed.
      if (SUCCEEDED(h)) h = store.deleteTree(kProgID, &error);
      if (FAILED(h)) throw RegistryError(h, error);
      return S_OK;
    }
    write(store, classKey, "", description);                                   // 2
    write(store, classKey + "\\InprocServer32", "", modulePath);               // 3
    write(store, classKey + "\\InprocServer32", "ThreadingModel", kThreadingModel);
    write(store, kProgID, "", description);                                    // 4
    write(store, std::string(kProgID) + "\\CLSID", "", clsid);                 // 5
    write(store, classKey + "\\ProgID", "", kProgID);                          // 6
    write(store, classKey + "\\Version", "", version);                         // 7
    write(store, classKey + "\\Typelib", "", guidToString(lib.libid));         // 8
    {                                                                          // 9
      std::string error;
      // The type library is registered for the module path with an empty help directory.
      const HRESULT h = RegisterTypeLib(store, lib, modulePath, "", &error);
      if (FAILED(h)) throw RegistryError(h, error);
    }
    write(store, classKey + "\\MiscStatus", "", "0");                          // 10
    write(store, classKey + "\\MiscStatus\\1", "", std::to_string(kMiscStatus));  // 11
    write(store, classKey + "\\ToolboxBitmap32", "", modulePath + "," + std::to_string(kToolboxBitmap));  // 12
    // The Control and Verb keys are created with empty default values.
    write(store, classKey + "\\Control", "", "");                              // 13
    write(store, classKey + "\\Verb", "", "");                                 // 14
    write(store, classKey + "\\Verb\\0", "",                                   // 15
          std::string(kVerbName) + "," + std::to_string(kVerbFlags) + "," + std::to_string(kVerbAttributes));
    return S_OK;
  } catch (const std::exception& e) {
    // Every failure ends here. The message from what() is converted from the local 8-bit encoding,
    // and the ProgID becomes the error source. The caller gets DISP_E_EXCEPTION, not the failing
    // step's HRESULT.
    SetErrorInfo(0, CreateErrorInfo(IID_NULL, QString::fromLatin1(kProgID).toStdU16String(),
                                    QString::fromLocal8Bit(e.what()).toStdU16String())
                        .get());
    return DISP_E_EXCEPTION;
  }
}

}  // namespace quelvora
