// The shared library a container loads. Its code is quelvora_core, linked
// in whole; the exports DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer are in control/control_module.
