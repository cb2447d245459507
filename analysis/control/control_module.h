#pragma once
// The control module: its lock count (objects alive and LockServer calls)
// and the four exports a container and the registration tool call.
#include "platform/com/unknown.h"

#include <string>

namespace quelvora {

// Objects and server locks alive in the module.
void moduleLock();
void moduleUnlock();
long moduleLockCount();
// The full path of the module file this code lives in.
std::string modulePath();

}  // namespace quelvora

extern "C" {
com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out);
com::HRESULT DllCanUnloadNow();
com::HRESULT DllRegisterServer();
com::HRESULT DllUnregisterServer();
}
