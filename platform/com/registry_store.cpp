/*
 * Keeps the INI registration file in memory as an ordered list of keys, each with its named
 * values. Every change runs in the same order: check the arguments, load to pick up the file's
 * current contents, edit the list through ensure or erase_if, then save the whole list through an
 * atomic file write. Reads use only what the last load or change left in memory. Key paths and
 * value names match with ASCII case folding, and the first matching key wins.
 */
#include "platform/com/registry_store.h"

#include "platform/os/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace com {

namespace {

// Folds only A to Z, so other bytes must match exactly.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// True when key lies below (or is) root.
bool within(std::string_view key, std::string_view root) {
  // "CLSID\\{x}" lies within "clsid", while "CLSIDX" does not, because the character after the
  // root must be a backslash.
  if (key.size() < root.size() || !sameText(key.substr(0, root.size()), root)) return false;
  return key.size() == root.size() || key[root.size()] == '\\';
}

// An error number of 0 is reported as EIO, so a failure never yields an empty message or the
// E_FAIL fallback.
HRESULT fail(int err, std::string* error) {
  if (error) *error = std::strerror(err != 0 ? err : EIO);
  return hresultFromErrno(err != 0 ? err : EIO);
}

// The default value is held as an empty name and written as "@"; load turns "@" back into the
// empty name.
std::string valueName(std::string_view n) { return n.empty() ? std::string("@") : std::string(n); }

}  // namespace

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

std::string RegistryStore::defaultPath() {
  std::string base;
  // Falls back to HOME/.config, and when neither variable is set, to .config relative to the
  // working directory.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    base = ".config";
  return base + "/VireloSoft/ClassesRoot.ini";
}

HRESULT RegistryStore::load(std::string* error) {
  std::error_code ec;
  // A failed existence check is treated like a missing file, and the store becomes empty.
  if (!std::filesystem::exists(path_, ec)) {
    keys_.clear();
    return S_OK;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) return fail(errno, error);
  std::vector<Key> keys;
  std::string line;
  // Parsing fills a local list and assigns it only at the end, so a read error keeps the earlier
  // keys.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated section header adds a second key with the same path; find always returns the
      // first one.
      keys.push_back(Key{line.substr(1, line.size() - 2), {}});
      continue;
    }
    // Splits at the first '=', so a value may contain '=' but a name cannot, which setValue
    // enforces.
    const auto eq = line.find('=');
    if (eq == std::string::npos || keys.empty()) continue;  // not a value line: skipped
    std::string name = line.substr(0, eq);
    if (name == "@") name.clear();
    keys.back().values.emplace_back(std::move(name), line.substr(eq + 1));
  }
  if (in.bad()) return fail(errno, error);
  keys_ = std::move(keys);
  return S_OK;
}

RegistryStore::Key* RegistryStore::find(std::string_view key) {
  for (Key& k : keys_)
    if (sameText(k.path, key)) return &k;
  return nullptr;
}

const RegistryStore::Key* RegistryStore::find(std::string_view key) const {
  for (const Key& k : keys_)
    if (sameText(k.path, key)) return &k;
  return nullptr;
}

RegistryStore::Key& RegistryStore::ensure(std::string_view key) {
  // Parents first, so that the file lists a key before the keys below it.
  for (std::size_t pos = key.find('\\'); pos != std::string_view::npos; pos = key.find('\\', pos + 1))
    if (!find(key.substr(0, pos))) keys_.push_back(Key{std::string(key.substr(0, pos)), {}});
  // The reference is looked up after all insertions, but any later push_back may move the vector
  // and invalidate it.
  if (Key* k = find(key)) return *k;
  keys_.push_back(Key{std::string(key), {}});
  return keys_.back();
}

HRESULT RegistryStore::save(std::string* error) {
  std::ostringstream out;
  for (const Key& k : keys_) {
    out << '[' << k.path << "]\n";
    for (const auto& [name, value] : k.values) out << valueName(name) << '=' << value << '\n';
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) return fail(ec.value(), error);
  // Cleared so that a nonzero errno after a failed write comes from that write; when errno stays
  // 0, the writer's own message replaces the EIO text.
  errno = 0;
  std::string why;
  if (!os::writeFileAtomic(path_, out.str(), &why)) {
    const int err = errno;
    const HRESULT h = fail(err, error);
    if (error && err == 0 && !why.empty()) *error = why;
    return h;
  }
  return S_OK;
}

static bool validKeyPath(std::string_view key) {
  // Brackets, line breaks, a leading or trailing backslash and an empty level such as "A\\\\B"
  // would break the section format or the parent walk in ensure.
  if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
  for (char c : key)
    if (c == '[' || c == ']' || c == '\n' || c == '\r') return false;
  return key.find("\\\\") == std::string_view::npos;
}

HRESULT RegistryStore::createKey(std::string_view key, std::string* error) {
  if (!validKeyPath(key)) return fail(EINVAL, error);
  if (HRESULT h = load(error); FAILED(h)) return h;
  ensure(key);
  return save(error);
}

HRESULT RegistryStore::setValue(std::string_view key, std::string_view name, std::string_view value,
                                std::string* error) {
  // A name with '=' would split wrongly on reload, "@" is reserved for the default value, and a
  // line break in the value would end its line early.
  if (!validKeyPath(key) || name.find('=') != std::string_view::npos || name == "@" ||
      value.find('\n') != std::string_view::npos || value.find('\r') != std::string_view::npos)
    return fail(EINVAL, error);
  if (HRESULT h = load(error); FAILED(h)) return h;
  Key& k = ensure(key);
  bool set = false;
  // Every value whose name matches, ignoring case, gets the new text; a new name is appended.
  for (auto& [n, v] : k.values)
    if (sameText(n, name)) v = std::string(value), set = true;
  if (!set) k.values.emplace_back(std::string(name), std::string(value));
  return save(error);
}

HRESULT RegistryStore::deleteTree(std::string_view key, std::string* error) {
  if (HRESULT h = load(error); FAILED(h)) return h;
  const std::size_t before = keys_.size();
  std::erase_if(keys_, [&](const Key& k) { return within(k.path, key); });
  // Nothing matched, so the file is not written.
  if (keys_.size() == before) return S_FALSE;
  if (HRESULT h = save(error); FAILED(h)) return h;
  return S_OK;
}

bool RegistryStore::keyExists(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> RegistryStore::value(std::string_view key, std::string_view name) const {
  const Key* k = find(key);
  if (!k) return std::nullopt;
  for (const auto& [n, v] : k->values)
    if (sameText(n, name)) return v;
  return std::nullopt;
}

std::optional<RegisteredClass> findByProgID(const RegistryStore& store, std::string_view progId) {
  // The ProgID key's default value is the CLSID text, used as it stands to build the class key; an
  // empty module path counts as not registered.
  auto clsid = store.value(std::string(progId) + "\\CLSID");
  if (!clsid) return std::nullopt;
  auto module = store.value("CLSID\\" + *clsid + "\\InprocServer32");
  if (!module || module->empty()) return std::nullopt;
  return RegisteredClass{*clsid, *module};
}

}  // namespace com
