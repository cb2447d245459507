// The shared library a container loads. Its code is quelvora_core, linked
// in whole; the exports DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer are in control/control_module.
//
// Module start and stop: the library carries its own copy of the message
// seam, so when it is loaded it installs the program's own boxes (the
// system's message and question box, its error box and progress meter) in
// that copy, and takes them away again when it is unloaded. Every message
// of the control goes through that seam; its tests link the control's code
// directly and install their scripted seam instead.
#include "data/system/system_seam.h"
#include "platform/ui/message_seam.h"

namespace {

struct ControlModule {
  ControlModule() { ui::installSeam(&systemSeam()); }   // InitControlModule
  ~ControlModule() { ui::installSeam(nullptr); }        // TermControlModule
};

const ControlModule controlModule;

}  // namespace
