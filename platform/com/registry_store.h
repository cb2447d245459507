#pragma once
// The registration store: the class keys a COM server writes and a
// container reads, standing in for HKEY_CLASSES_ROOT. It is an INI file,
// by default VireloSoft/ClassesRoot.ini in the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config); one section per key, named
// by its path with "\" between the levels, "@" for the key's default value:
//
//   [CLSID\{...}\InprocServer32]
//   @=/usr/lib/libquelvora.so
//   ThreadingModel=Apartment
//
// Key and value names are compared without regard to ASCII case, as the
// registry does. Every change reads the file, changes it and writes it back
// whole (through a temporary file renamed into place), so a failed write
// leaves the store as it was.
#include "platform/com/hresult.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com {

class RegistryStore {
 public:
  struct Key {
    std::string path;
    std::vector<std::pair<std::string, std::string>> values;  // "" is the default value
  };

  // The store at path; nothing is read until asked.
  explicit RegistryStore(std::string path = defaultPath());
  static std::string defaultPath();
  const std::string& path() const { return path_; }

  // Reads the file (a missing file is an empty store). A failure fills
  // error with the system's message and leaves the keys read before.
  HRESULT load(std::string* error = nullptr);

  // Creates the key and the keys above it when missing; saves.
  HRESULT createKey(std::string_view key, std::string* error = nullptr);
  // Creates the key when missing and sets one value (name "" is the
  // default value); saves.
  HRESULT setValue(std::string_view key, std::string_view name, std::string_view value,
                   std::string* error = nullptr);
  // Deletes the key with every key below it; saves. S_FALSE when there was none.
  HRESULT deleteTree(std::string_view key, std::string* error = nullptr);

  // Read access to what load (or the last change) saw.
  bool keyExists(std::string_view key) const;
  std::optional<std::string> value(std::string_view key, std::string_view name = {}) const;
  const std::vector<Key>& keys() const { return keys_; }

 private:
  Key* find(std::string_view key);
  const Key* find(std::string_view key) const;
  Key& ensure(std::string_view key);
  HRESULT save(std::string* error);

  std::string path_;
  std::vector<Key> keys_;
};

// The server module registered for a ProgID: ProgID\CLSID, then
// CLSID\{clsid}\InprocServer32. nullopt when either is missing.
struct RegisteredClass {
  std::string clsid;
  std::string modulePath;
};
std::optional<RegisteredClass> findByProgID(const RegistryStore& store, std::string_view progId);

}  // namespace com
