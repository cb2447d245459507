#include "platform/dbf/kept_tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

constexpr char kMagic[8] = {'Z', 'T', 'A', 'G', 'K', 'E', 'P', '2'};
constexpr std::uint64_t kAllPass = 4;   // flag: every record passes (no list of passes kept)
constexpr std::uint64_t kInOrder = 8;   // flag: the order is every record in record order (no list kept)

// What must be the same for a kept tag to be taken.
struct Stamp {
  std::uint64_t dev = 0, ino = 0, size = 0;
  std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  std::uint64_t records = 0, headerLength = 0, recordLength = 0;
  std::uint64_t keyLen = 0, flags = 0, entries = 0, allEntries = 0;
  // Keys kept as runs of equal keys in record order (a unit's rows share
  // theirs): how many runs, each a 4-byte count and the key; 0 when the
  // keys are kept one by one.
  std::uint64_t keyRuns = 0;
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
         a.keyLen == b.keyLen && (a.flags & 3) == (b.flags & 3);
}

// Goes on from `from` (0 at the start). Four lanes, so that the
// multiplications do not wait on one another.
std::uint64_t checksum(const char* p, std::size_t n, std::uint64_t from) {
  constexpr std::uint64_t k = 0x100000001B3ull;
  std::uint64_t h[4] = {from ^ 0x9E3779B97F4A7C15ull, from + 1, from + 2, from + 3}, w[4];
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    std::memcpy(w, p + i, 32);
    for (int l = 0; l < 4; ++l) h[l] = (h[l] ^ w[l]) * k + (h[l] >> 29);
  }
  std::uint64_t out = h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
  for (; i < n; ++i) out = (out ^ static_cast<unsigned char>(p[i])) * k;
  return out;
}

template <class T>
void put(std::string& out, const T* p, std::size_t n) {
  if (n > 0) out.append(reinterpret_cast<const char*>(p), n * sizeof(T));
}

}  // namespace

bool loadKeptTag(DataImpl& d, TagData& t) {
  if (!d.pendingBytes == 0) return false;
  Stamp now;
  if (!stampOf(d, t, now)) return false;
  const int fd = ::open(keptPath(d).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Read straight into the tag's own lists; the tag is built anew when
  // anything does not match.
  const std::uint64_t size = fileSizeOf(fd);
  const std::string def = definition(t);
  Stamp kept;
  std::string head(sizeof kMagic + sizeof kept + def.size(), '\0');
  bool ok = size >= head.size() && readFully(fd, 0, head.data(), head.size()) &&
            std::memcmp(head.data(), kMagic, sizeof kMagic) == 0;
  if (ok) std::memcpy(&kept, head.data() + sizeof kMagic, sizeof kept);
  ok = ok && sameFile(kept, now) && head.compare(sizeof kMagic + sizeof kept, def.size(), def) == 0;
  const std::size_t n = static_cast<std::size_t>(kept.records), keyBytes = n * static_cast<std::size_t>(t.keyLen);
  const bool allPass = kept.flags & kAllPass, inOrder = kept.flags & kInOrder;
  const std::size_t keyLen = static_cast<std::size_t>(t.keyLen);
  const std::size_t keptKeyBytes = kept.keyRuns ? static_cast<std::size_t>(kept.keyRuns) * (4 + keyLen) : keyBytes;
  ok = ok && kept.entries <= n && kept.allEntries <= n && (!inOrder || kept.entries == n) && kept.keyRuns <= n &&
       size == head.size() + keptKeyBytes + (allPass ? 0 : n) + 4 * ((inOrder ? 0 : kept.entries) + kept.allEntries);
  std::vector<std::uint32_t> order, all;
  std::string runs;
  if (ok) {
    t.keys.resize(keyBytes);
    runs.resize(kept.keyRuns ? keptKeyBytes : 0);
    t.passes.assign(n, 1);
    order.resize(static_cast<std::size_t>(inOrder ? 0 : kept.entries));
    all.resize(static_cast<std::size_t>(kept.allEntries));
    std::uint64_t at = head.size();
    auto part = [&](void* to, std::size_t bytes) {
      const bool read = bytes == 0 || readFully(fd, at, to, bytes);
      at += bytes;
      return read;
    };
    ok = (kept.keyRuns ? part(runs.data(), runs.size()) : part(t.keys.data(), keyBytes)) &&
         (allPass || part(t.passes.data(), n)) &&
         part(order.data(), order.size() * 4) && part(all.data(), all.size() * 4);
  }
  ::close(fd);
  std::uint64_t sum = 0;
  if (ok) {
    sum = kept.keyRuns ? checksum(runs.data(), runs.size(), sum) : checksum(t.keys.data(), t.keys.size(), sum);
    if (!allPass) sum = checksum(reinterpret_cast<const char*>(t.passes.data()), n, sum);
    if (!inOrder) sum = checksum(reinterpret_cast<const char*>(order.data()), order.size() * 4, sum);
    sum = checksum(reinterpret_cast<const char*>(all.data()), all.size() * 4, sum);
  }
  if (ok && sum == kept.sum && kept.keyRuns) {
    // Each run's key, count times over; the counts must add up to n.
    std::size_t at = 0;
    for (const char* p = runs.data(); ok && p < runs.data() + runs.size(); p += 4 + keyLen) {
      std::uint32_t count = 0;
      std::memcpy(&count, p, 4);
      ok = count > 0 && count <= n - at;
      if (!ok) break;
      // The key once, then what is filled copied after itself.
      char* to = t.keys.data() + at * keyLen;
      const std::size_t total = count * keyLen;
      std::memcpy(to, p + 4, keyLen);
      for (std::size_t filled = keyLen; filled < total; filled *= 2)
        std::memcpy(to + filled, to, std::min(filled, total - filled));
      at += count;
    }
    ok = ok && at == n;
  }
  if (!ok || sum != kept.sum) {
    t.keys.clear();
    t.passes.clear();
    return false;
  }
  if (inOrder) {
    t.member.assign(n, 1);
    t.order.assignRecordOrder(n);
  } else {
    t.member.assign(n, 0);
    for (std::uint32_t r : order) {
      if (r < 1 || r > n) return false;
      t.member[r - 1] = 1;
    }
    t.order.assign(order);
  }
  t.all.assign(all);
  return true;
}

void keepTag(DataImpl& d, const TagData& t) {
  if (!d.pendingBytes == 0) return;
  Stamp s;
  if (!stampOf(d, t, s)) return;
  // Times within the last two seconds could be those of a change still to come
  // in the same clock tick (some file systems keep two-second times).
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  if (clock.tv_sec - s.mtimeSec < 2 || clock.tv_sec - s.ctimeSec < 2) return;
  const std::vector<std::uint32_t> order = t.order.flat(), all = t.all.flat();
  s.entries = order.size();
  s.allEntries = all.size();
  const bool allPass = std::find(t.passes.begin(), t.passes.end(), 0) == t.passes.end();
  if (allPass) s.flags |= kAllPass;
  bool inOrder = order.size() == t.passes.size();
  for (std::size_t i = 0; inOrder && i < order.size(); ++i) inOrder = order[i] == i + 1;
  if (inOrder) s.flags |= kInOrder;
  std::string body;
  body.reserve(t.keys.size() + t.passes.size() + 4 * (order.size() + all.size()));
  // Runs of equal keys when they take less than half the room.
  const std::size_t n = t.passes.size(), keyLen = static_cast<std::size_t>(t.keyLen);
  std::string runs;
  std::uint64_t runCount = 0;
  for (std::size_t i = 0; i < n && runs.size() < t.keys.size() / 2;) {
    std::size_t j = i + 1;
    while (j < n && j - i < 0xFFFFFFFFu && std::memcmp(t.keyOf(std::uint32_t(j + 1)), t.keyOf(std::uint32_t(i + 1)), keyLen) == 0) ++j;
    const auto count = static_cast<std::uint32_t>(j - i);
    put(runs, &count, 1);
    runs.append(t.keyOf(std::uint32_t(i + 1)), keyLen);
    ++runCount;
    i = j;
  }
  std::uint64_t sum = 0;
  if (n > 0 && runs.size() < t.keys.size() / 2) {
    s.keyRuns = runCount;
    body += runs;
    sum = checksum(runs.data(), runs.size(), 0);
  } else {
    put(body, t.keys.data(), t.keys.size());
    sum = checksum(t.keys.data(), t.keys.size(), 0);
  }
  if (!allPass) {
    put(body, t.passes.data(), t.passes.size());
    sum = checksum(reinterpret_cast<const char*>(t.passes.data()), t.passes.size(), sum);
  }
  if (!inOrder) {
    put(body, order.data(), order.size());
    sum = checksum(reinterpret_cast<const char*>(order.data()), order.size() * 4, sum);
  }
  put(body, all.data(), all.size());
  s.sum = checksum(reinterpret_cast<const char*>(all.data()), all.size() * 4, sum);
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
