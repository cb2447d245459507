/*
 * Loads the component's library with dlopen, looks up the register or unregister entry point with
 * dlsym and calls it. The unique_ptr deleter runs dlclose both on return and on throw.
 */
#include "analysis/environment/register_ocx.h"

#include "platform/com/hresult.h"
#include "platform/os/paths.h"

#include <dlfcn.h>

#include <memory>

namespace quelvora {

bool RegisterOCX(const std::string& fileName, bool doRegister) {
  if (!os::fileExists(fileName)) throw EOleError("文件不存在" + fileName);
  std::unique_ptr<void, int (*)(void*)> lib(::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL), ::dlclose);
  if (!lib) throw EOleError("装入失败" + fileName);
  const char* entry = doRegister ? "DllRegisterServer" : "DllUnregisterServer";
  using Entry = com::HRESULT (*)();
  auto fn = reinterpret_cast<Entry>(::dlsym(lib.get(), entry));
  if (!fn) throw EOleError(entry);
  if (fn() != com::S_OK) throw EOleError(fileName);
  return true;
}

}  // namespace quelvora
