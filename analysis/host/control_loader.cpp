/*
 * Gets a control the way a COM container does, using dlopen and dlsym for the module. loadControl
 * goes from ProgID to registration, class identifier, module, DllGetClassObject, class factory and
 * IDispatch object, and stops at the first failure with error filled. LoadedControl keeps the
 * module handle and the control together, and release drops the control before the module.
 * registerModule opens a module only long enough to call its register or unregister entry, then
 * closes it.
 */
#include "analysis/host/control_loader.h"

#include <dlfcn.h>

namespace host {

using namespace com;

namespace {
using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
using CanUnloadNow = HRESULT (*)();
using RegisterEntry = HRESULT (*)();
}  // namespace

void LoadedControl::release() {
  control.reset();
  if (module) {
    // DllCanUnloadNow is optional; a module without it goes straight to the unload below.
    auto canUnload = reinterpret_cast<CanUnloadNow>(::dlsym(module.get(), "DllCanUnloadNow"));
    // A module that still holds objects stays loaded (the handle is dropped).
    if (canUnload && canUnload() != S_OK) {
      module.reset(static_cast<void*>(nullptr), [](void*) {});
    }
    // Drops this reference; the dlclose deleter runs only when no other copy of module remains.
    module.reset();
  }
}

// Running release here does the unload check before the members are destroyed.
LoadedControl::~LoadedControl() { release(); }

std::unique_ptr<LoadedControl> loadControl(const RegistryStore& store, const std::string& progId, std::string& error) {
  const auto reg = findByProgID(store, progId);
  if (!reg) {
    error = progId + " is not registered in " + store.path();
    return nullptr;
  }
  const auto clsid = guidFromString(reg->clsid);
  if (!clsid) {
    error = "the class identifier of " + progId + " is damaged: " + reg->clsid;
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load, so unresolved ones fail here rather than on first
  // call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
  void* handle = ::dlopen(reg->modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = "cannot load " + reg->modulePath + ": " + (why ? why : "");
    return nullptr;
  }
  // The result owns the handle from here on, so returning nullptr on any later failure destroys it
  // and closes the module.
  auto loaded = std::make_unique<LoadedControl>();
  loaded->module = std::shared_ptr<void>(handle, [](void* h) { ::dlclose(h); });
  loaded->modulePath = reg->modulePath;
  auto getClassObject = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) {
    error = reg->modulePath + " has no DllGetClassObject";
    return nullptr;
  }
  ComPtr<IClassFactory> factory;
  HRESULT h = getClassObject(*clsid, IID_IClassFactory, factory.putVoid());
  if (FAILED(h) || !factory) {
    error = "the module has no class factory for " + reg->clsid;
    return nullptr;
  }
  // No outer object is given (no aggregation), and the dispatch interface goes straight into the
  // result's control.
  h = factory->CreateInstance(nullptr, IID_IDispatch, loaded->control.putVoid());
  if (FAILED(h) || !loaded->control) {
    error = "the class factory refused to create the control";
    return nullptr;
  }
  return loaded;
}

HRESULT registerModule(const std::string& modulePath, bool doRegister, std::string& error) {
  void* handle = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = "cannot load " + modulePath + ": " + (why ? why : "");
    return E_FAIL;
  }
  const char* name = doRegister ? "DllRegisterServer" : "DllUnregisterServer";
  auto entry = reinterpret_cast<RegisterEntry>(::dlsym(handle, name));
  // E_FAIL stays the result when the entry is missing.
  HRESULT h = E_FAIL;
  if (!entry)
    error = modulePath + " has no " + name;
  else
    h = entry();
  ::dlclose(handle);
  return h;
}

}  // namespace host
