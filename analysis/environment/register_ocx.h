#pragma once
// Self-registration of an outside component: its library is loaded and its
// DllRegisterServer (or DllUnregisterServer) called.
#include <stdexcept>
#include <string>

namespace quelvora {

// Raised by RegisterOCX; the message is GB2312-free UTF-8 for the caller to show.
class EOleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True, or raises EOleError: "文件不存在<file>" for a missing file,
// "装入失败<file>" when it cannot be loaded, the entry point's name when it
// has none, the file name when the entry point fails. The library is
// unloaded again on every path after it was loaded.
bool RegisterOCX(const std::string& fileName, bool doRegister);

}  // namespace quelvora
