#include "analysis/control/control_module.h"

#include "analysis/control/quelvora_form_x_impl.h"
#include "analysis/control/quelvora_type_library.h"
#include "platform/com/registry_store.h"
#include "platform/com/type_lib_registration.h"

#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace quelvora {

using namespace com;

namespace {

std::atomic<long> locks{0};

// The class factory of the control: one per module, made on first demand.
class ClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The table keeps the factory for the life of the module; its references
  // count as module locks, so the module stays while a container holds it.
  std::uint32_t AddRef() override {
    moduleLock();
    return ++refs_;
  }
  std::uint32_t Release() override {
    const std::uint32_t n = --refs_;
    moduleUnlock();
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The control is created on its own; aggregation into an outer object
    // is not offered.
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<IQuelvoraFormX> object(new TQuelvoraFormXImpl);
    return object->QueryInterface(iid, out);
  }
  HRESULT LockServer(bool lock) override {
    lock ? moduleLock() : moduleUnlock();
    return S_OK;
  }

 private:
  std::atomic<std::uint32_t> refs_{0};
};

struct ClassEntry {
  const CLSID& clsid;
  ClassFactory* factory = nullptr;
};

std::mutex classObjectLock;
ClassEntry classTable[] = {{CLSID_QuelvoraFormX}};

}  // namespace

void moduleLock() { ++locks; }
void moduleUnlock() { --locks; }
long moduleLockCount() { return locks.load(); }

std::string modulePath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) && info.dli_fname)
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath().toStdString();
  return {};
}

}  // namespace quelvora

using namespace com;

extern "C" {

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (auto& entry : quelvora::classTable) {
    if (entry.clsid != clsid) continue;
    quelvora::ClassFactory* factory = nullptr;
    {
      std::lock_guard<std::mutex> guard(quelvora::classObjectLock);
      if (!entry.factory) entry.factory = new quelvora::ClassFactory;  // kept for the module's life
      factory = entry.factory;
    }
    return factory->QueryInterface(iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() { return quelvora::moduleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllRegisterServer() {
  const std::string store = RegistryStore::defaultPath();
  const std::string path = quelvora::modulePath();
  const HRESULT h = quelvora::TQuelvoraFormXImpl::UpdateRegistry(true, store, path);
  if (FAILED(h)) return h;
  // The type library again, with the module's directory as help directory.
  RegistryStore s(store);
  return RegisterTypeLib(s, quelvora::quelvoraTypeLib(), path, QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
}

HRESULT DllUnregisterServer() {
  quelvora::TQuelvoraFormXImpl::UpdateRegistry(false, RegistryStore::defaultPath(), quelvora::modulePath());
  return S_OK;
}

}  // extern "C"
