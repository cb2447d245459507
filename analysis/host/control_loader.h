#pragma once
// What a container does to get a control: find its module by ProgID in the
// registration store, load the module, ask its class factory for an object.
#include "platform/com/dispatch.h"
#include "platform/com/registry_store.h"

#include <memory>
#include <string>

namespace host {

struct LoadedControl {
  std::shared_ptr<void> module;        // the loaded library (unloaded last)
  com::ComPtr<com::IDispatch> control;  // the control's dispatch interface
  std::string modulePath;
  // Releases the control, then unloads the module when it says it may go.
  void release();
  ~LoadedControl();
};

// Loads the control registered for progId. Null with error filled when the
// ProgID or its module is not registered, the module cannot be loaded or
// has no DllGetClassObject, or the factory refuses.
std::unique_ptr<LoadedControl> loadControl(const com::RegistryStore& store, const std::string& progId,
                                           std::string& error);

// Loads a module and calls its DllRegisterServer (or DllUnregisterServer):
// what a registration tool does. The HRESULT, or E_FAIL with error filled.
com::HRESULT registerModule(const std::string& modulePath, bool doRegister, std::string& error);

}  // namespace host
