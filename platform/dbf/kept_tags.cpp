#include "platform/dbf/kept_tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbf/code4.h"
#include "platform/dbf/data_impl.h"
#include "platform/dbf/file_io.h"
#include "platform/os/file_ops.h"  // tempPrefixFor

namespace dbf {

namespace {

constexpr char kMagic[8] = {'Z', 'T', 'A', 'G', 'K', 'E', 'P', '1'};

// What must be the same for a kept tag to be taken.
struct Stamp {
  std::uint64_t dev = 0, ino = 0, size = 0;
  std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  std::uint64_t records = 0, headerLength = 0, recordLength = 0;
  std::uint64_t keyLen = 0, flags = 0, entries = 0, allEntries = 0;
  std::uint64_t sum = 0;  // of everything after the header
};

std::string keptPath(const DataImpl& d) {
  const auto slash = d.path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : d.path.substr(0, slash + 1);
  return dir + "." + (slash == std::string::npos ? d.path : d.path.substr(slash + 1)) + ".ord";
}

// The definition, as written after the stamp.
std::string definition(const TagData& t) {
  return t.expr + '\n' + t.filterText + '\n' + t.keyType;
}

bool stampOf(const DataImpl& d, const TagData& t, Stamp& s) {
  struct stat st {};
  if (d.fd < 0 || ::fstat(d.fd, &st) != 0) return false;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  s.ctimeSec = st.st_ctim.tv_sec;
  s.ctimeNsec = st.st_ctim.tv_nsec;
  s.records = d.header.recordCount;
  s.headerLength = d.header.headerLength;
  s.recordLength = d.header.recordLength;
  s.keyLen = static_cast<std::uint64_t>(t.keyLen);
  s.flags = (t.unique ? 1u : 0u) | (t.descending ? 2u : 0u);
  return true;
}

bool sameFile(const Stamp& a, const Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtimeSec == b.mtimeSec &&
         a.mtimeNsec == b.mtimeNsec && a.ctimeSec == b.ctimeSec && a.ctimeNsec == b.ctimeNsec &&
         a.records == b.records && a.headerLength == b.headerLength && a.recordLength == b.recordLength &&
         a.keyLen == b.keyLen && a.flags == b.flags;
}

std::uint64_t checksum(const char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull, w = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001B3ull + (h >> 29);
  }
  for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001B3ull;
  return h;
}

template <class T>
void put(std::string& out, const T* p, std::size_t n) {
  if (n > 0) out.append(reinterpret_cast<const char*>(p), n * sizeof(T));
}

}  // namespace

bool loadKeptTag(DataImpl& d, TagData& t) {
  if (!d.pending.empty()) return false;
  Stamp now;
  if (!stampOf(d, t, now)) return false;
  const int fd = ::open(keptPath(d).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes(static_cast<std::size_t>(fileSizeOf(fd)), '\0');
  const bool read = readFully(fd, 0, bytes.data(), bytes.size());
  ::close(fd);
  const std::string def = definition(t);
  Stamp kept;
  const std::size_t head = sizeof kMagic + sizeof kept + def.size();
  if (!read || bytes.size() < head || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  std::memcpy(&kept, bytes.data() + sizeof kMagic, sizeof kept);
  if (!sameFile(kept, now) || bytes.compare(sizeof kMagic + sizeof kept, def.size(), def) != 0) return false;
  const std::size_t n = static_cast<std::size_t>(kept.records), keyBytes = n * static_cast<std::size_t>(t.keyLen);
  if (kept.entries > n || kept.allEntries > n ||
      bytes.size() != head + keyBytes + n + 4 * (kept.entries + kept.allEntries) ||
      checksum(bytes.data() + head, bytes.size() - head) != kept.sum)
    return false;
  const char* p = bytes.data() + head;
  t.keys.assign(p, p + keyBytes);
  p += keyBytes;
  t.passes.assign(p, p + n);
  p += n;
  auto list = [&](std::uint64_t count) {
    std::vector<std::uint32_t> v(static_cast<std::size_t>(count));
    if (!v.empty()) std::memcpy(v.data(), p, v.size() * 4);
    p += v.size() * 4;
    return v;
  };
  const std::vector<std::uint32_t> order = list(kept.entries), all = list(kept.allEntries);
  t.member.assign(n, 0);
  for (std::uint32_t r : order) {
    if (r < 1 || r > n) return false;
    t.member[r - 1] = 1;
  }
  t.order.assign(order);
  t.all.assign(all);
  return true;
}

void keepTag(DataImpl& d, const TagData& t) {
  if (!d.pending.empty()) return;
  Stamp s;
  if (!stampOf(d, t, s)) return;
  // Times within the last second could be those of a change still to come
  // in the same clock tick.
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  if (clock.tv_sec - s.mtimeSec < 2 || clock.tv_sec - s.ctimeSec < 2) return;
  const std::vector<std::uint32_t> order = t.order.flat(), all = t.all.flat();
  s.entries = order.size();
  s.allEntries = all.size();
  std::string body;
  body.reserve(t.keys.size() + t.passes.size() + 4 * (order.size() + all.size()));
  put(body, t.keys.data(), t.keys.size());
  put(body, t.passes.data(), t.passes.size());
  put(body, order.data(), order.size());
  put(body, all.data(), all.size());
  s.sum = checksum(body.data(), body.size());
  std::string out(kMagic, sizeof kMagic);
  put(out, &s, 1);
  out += definition(t);
  out += body;
  // Written with plain calls, outside the fault seam: the kept file holds no
  // data, and a failure to write it changes nothing but the next open's time.
  const std::string target = keptPath(d);
  std::string temp = os::tempPrefixFor(target) + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
  if (done != out.size() || ::rename(temp.c_str(), target.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace dbf
