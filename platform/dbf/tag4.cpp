/*
 * Keeps index tags in memory beside an open data file. Each TagData holds one fixed-length key
 * slot per record (keys), a pass flag per record (passes), a flag for records present in the order
 * (member), and order, a TagOrder of record numbers sorted by key and then by record number.
 * Unique tags also keep all, which holds every passing record, while order holds only the first
 * record of each key. Tags are filled by build or buildFromRecords followed by sortAll, and
 * recordWritten keeps them current one record at a time. i4create saves the definitions of the
 * tags it builds in a registry for the life of the process, and i4open replays them.
 */
#include "platform/dbf/tag4.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/dbf/codes.h"
#include "platform/dbf/data_impl.h"
#include "platform/dbf/kept_tags.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/dbf/number_text.h"
#include "platform/text/gb2312.h"

namespace dbf {

namespace {

// One tag's definition as saved in the registry; unique and descending hold the caller's raw ints,
// which are later passed back as TAG4INFO fields.
struct TagDef {
  std::string name, expr, filter;
  int unique, descending;
};

// Index definitions created in this process, by data file and index name, so
// that i4open can rebuild an index created earlier.
std::map<std::string, std::vector<TagDef>>& registry() {
  // Created on first use; nothing here erases an entry, and i4create overwrites the entry for its
  // key.
  static std::map<std::string, std::vector<TagDef>> r;
  return r;
}

std::string registryKey(const DataImpl& m, const std::string& indexName) {
  // realpath lets two spellings of the same file share definitions; when it fails, the path is
  // used as given.
  char* real = ::realpath(m.path.c_str(), nullptr);
  std::string p = real ? real : m.path;
  std::free(real);
  // The newline separates the path from the index name inside the key.
  return p + '\n' + indexName;
}

std::string indexNameFor(const DataImpl& m, const char* name) {
  // A null or empty name means the production index, named by the file's alias.
  if (!name || !*name) return m.alias;
  std::string n = name;
  std::size_t slash = n.rfind('/');
  if (slash != std::string::npos) n = n.substr(slash + 1);
  // Strips the directory and the extension, so "dir/Sales.cdx" becomes "Sales" before upperAscii;
  // dot > 0 keeps a name like ".x" whole.
  std::size_t dot = n.rfind('.');
  if (dot != std::string::npos && dot > 0) n.resize(dot);
  return upperAscii(n);
}

ExpressionEngine& engineOf(const DataImpl& m) {
  // The Code4's own engine when one is set, otherwise the default engine.
  return m.code->expressions ? *m.code->expressions : expressionEngine();
}

}  // namespace

int TagData::compareKeys(const char* a, const char* b) const {
  // memcmp compares unsigned bytes; negating the result puts the greatest key first in a
  // descending tag.
  int c = std::memcmp(a, b, static_cast<std::size_t>(keyLen));
  return descending ? -c : c;
}

bool TagData::before(std::uint32_t a, std::uint32_t b) const {
  int c = compareKeys(keyOf(a), keyOf(b));
  // Equal keys fall back to ascending record number, also in a descending tag: with equal keys,
  // before(3, 7) is true.
  return c != 0 ? c < 0 : a < b;
}

std::size_t TagData::lowerBoundIn(const TagOrder& list, std::uint32_t rec) const {
  // Reads rec's current key slot, so the slot must hold the key rec is to be placed by.
  return list.lowerBound([this, rec](std::uint32_t e) { return before(e, rec); });
}


long TagData::find(std::uint32_t rec) const {
  // Records outside 1..member.size() or not in order give -1 without a search.
  if (rec < 1 || rec > member.size() || !member[rec - 1]) return -1;
  std::size_t pos = lowerBound(rec);
  // Order is sorted by key then record, so rec's own lower bound lands on rec only while its slot
  // still holds the key it was sorted under.
  return pos < order.size() && order[pos] == rec ? static_cast<long>(pos) : -1;
}

int TagData::evaluate(Data4& data, std::string& k, bool& pass) {
  int rc = key->evaluate(k);
  if (rc < 0) return rc;
  // Pads a short key to keyLen with spaces for text and zero bytes otherwise; a longer key is cut
  // to keyLen.
  k.resize(static_cast<std::size_t>(keyLen), keyType == 'C' ? ' ' : '\0');
  pass = true;
  // A filter callback takes precedence over the compiled filter; with neither, every record
  // passes.
  if (filterFn) {
    pass = filterFn(data);
  } else if (filter) {
    int f = filter->evaluate();
    // A negative result from the filter is returned as an error, and pass keeps its value of true.
    if (f < 0) return f;
    pass = f != 0;
  }
  return 0;
}

namespace {

// A record's place in a sort: the first twelve bytes of its key (inverted
// for a descending tag) as two big-endian numbers, the record number in the
// low half of the second, so that most comparisons are two integer ones.
struct SortEntry {
  std::uint64_t hi, lo;
  // The record number is the low 32 bits of lo.
  std::uint32_t rec() const { return static_cast<std::uint32_t>(lo); }
};

SortEntry sortEntry(const char* key, int keyLen, bool descending, std::uint32_t rec) {
  unsigned char b[12] = {};
  // Bytes beyond a key shorter than twelve stay zero, so they never split two entries.
  std::memcpy(b, key, std::size_t(std::min(keyLen, 12)));
  if (descending)
    for (int i = 0; i < std::min(keyLen, 12); ++i) b[i] = static_cast<unsigned char>(~b[i]);
  std::uint64_t hi = 0, mid = 0;
  for (int i = 0; i < 8; ++i) hi = hi << 8 | b[i];
  for (int i = 8; i < 12; ++i) mid = mid << 8 | b[i];
  // A 3-byte key "ABC" for record 5 gives hi 0x4142430000000000 and lo 5.
  return {hi, mid << 32 | rec};
}

}  // namespace

// Leaves in order every passing record, or, for a unique tag, the first record of each key. member
// is set only for records in order.
void TagData::sortAll() {
  std::vector<SortEntry> entries;
  entries.reserve(passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i)
    if (passes[i]) {
      const auto rec = static_cast<std::uint32_t>(i + 1);
      entries.push_back(sortEntry(keyOf(rec), keyLen, descending, rec));
    }
  // Keys of up to twelve bytes are ordered by the entries alone; longer
  // ones whose first twelve bytes agree by the whole key.
  const bool whole = keyLen > 12;
  std::sort(entries.begin(), entries.end(), [this, whole](const SortEntry& a, const SortEntry& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    // Entries whose first twelve bytes match fall back to before, which compares the full key and
    // then the record number.
    if (whole && (a.lo >> 32) == (b.lo >> 32)) return before(a.rec(), b.rec());
    return a.lo < b.lo;
  });
  std::vector<std::uint32_t> list(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) list[i] = entries[i].rec();
  // Frees the entries before the TagOrders are filled.
  entries = {};
  std::fill(member.begin(), member.end(), 0);
  all.clear();
  if (unique) {
    all.assign(list);
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Equal keys sit next to each other after the sort, so comparing with the last kept record
      // keeps the lowest record number of each key.
      if (out > 0 && std::memcmp(keyOf(list[out - 1]), keyOf(list[i]), std::size_t(keyLen)) == 0) continue;
      list[out++] = list[i];
    }
    list.resize(out);
  }
  order.assign(list);
  for (std::uint32_t r : list) member[r - 1] = 1;
}

int TagData::build(DataImpl& d) {
  // A rebuild counts as a change to the file, even when the tag is loaded from a kept copy.
  ++d.changes;
  // Only a key of the record's own bytes and no filter: anything else could
  // read more than the file (another file, the date).
  const bool keep = d.code->keepTags && !filterFn && filterText.empty() && !key->recordSpans().empty() &&
                    d.writePending();
  // A kept tag that loads takes the place of reading the records.
  if (keep && loadKeptTag(d, *this)) return 0;
  const int rc = buildFromRecords(d);
  // A tag is kept only after it has been built without error.
  if (rc == 0 && keep) keepTag(d, *this);
  return rc;
}

int TagData::buildFromRecords(DataImpl& d) {
  // Every per-record array is reset to the current record count, and order and all are emptied, so
  // a failed build leaves the tag empty.
  const std::size_t n = static_cast<std::size_t>(d.count());
  keys.assign(n * std::size_t(keyLen), '\0');
  passes.assign(n, 0);
  member.assign(n, 0);
  order.clear();
  all.clear();
  // A key of text fields alone is copied from the records as read.
  const std::vector<std::pair<int, int>> spans = filter || filterFn ? std::vector<std::pair<int, int>>{} : key->recordSpans();
  int spanLen = 0;
  for (const auto& s : spans) spanLen += s.second;
  // When the key is text made only of record spans whose lengths add up to keyLen, the bytes are
  // copied as they are, with no padding or evaluation, and every record passes.
  if (!spans.empty() && spanLen == keyLen && keyType == 'C') {
    const int rc = d.forEachRecordBytes([&](long rec, const char* bytes) {
      char* to = keys.data() + std::size_t(rec - 1) * keyLen;
      for (const auto& s : spans) {
        std::memcpy(to, bytes + s.first, std::size_t(s.second));
        to += s.second;
      }
    });
    if (rc < 0) return rc;
    passes.assign(n, 1);
    sortAll();
    return 0;
  }
  std::string k;
  int rc = d.forEachRecord([&](long rec) {
    bool pass = false;
    // evaluate reads d.self, so this depends on forEachRecord making rec the current record.
    int r = evaluate(*d.self, k, pass);
    if (r < 0) return r;
    std::memcpy(keys.data() + std::size_t(rec - 1) * keyLen, k.data(), std::size_t(keyLen));
    passes[std::size_t(rec - 1)] = pass ? 1 : 0;
    return 0;
  });
  if (rc < 0) {
    // After a failed evaluation, no record is left marked as passing or as a member.
    passes.assign(n, 0);
    member.assign(n, 0);
    return rc;
  }
  sortAll();
  return 0;
}

int TagData::recordWritten(DataImpl& d, std::uint32_t rec) {
  // A record past the arrays (an append) grows them, with zero-filled slots.
  if (rec > passes.size()) {
    keys.resize(std::size_t(rec) * keyLen, '\0');
    passes.resize(rec, 0);
    member.resize(rec, 0);
  }
  std::string k;
  bool pass = false;
  int rc = evaluate(*d.self, k, pass);
  if (rc < 0) {
    // A key that fails to evaluate is stored as blanks or zeros, the record leaves the tag, and
    // the error is still returned after the update.
    k.assign(std::size_t(keyLen), keyType == 'C' ? ' ' : '\0');
    pass = false;
  }
  char* slot = keys.data() + std::size_t(rec - 1) * keyLen;
  if (unique) {
    uniqueRecordChanged(rec, k.data(), pass);
    return rc < 0 ? d.fail(kErrKey, "index", expr.c_str()) : 0;
  }
  bool was = member[rec - 1] != 0;
  // A member whose key is unchanged and that still passes keeps its place.
  if (was && pass && std::memcmp(slot, k.data(), std::size_t(keyLen)) == 0) return 0;
  // find must run before the slot is overwritten, because it locates rec by the old key.
  long pos = was ? find(rec) : -1;
  if (pos >= 0 && !pass) order.erase(static_cast<std::size_t>(pos));
  std::memcpy(slot, k.data(), std::size_t(keyLen));
  passes[rec - 1] = pass ? 1 : 0;
  member[rec - 1] = pass ? 1 : 0;
  if (pass) {
    // relocate reinserts rec by the new key, which is already in the slot.
    if (pos >= 0) relocate(order, static_cast<std::size_t>(pos));
    else order.insert(lowerBound(rec), rec);
  }
  return rc < 0 ? d.fail(kErrKey, "index", expr.c_str()) : 0;
}

std::size_t TagData::relocate(TagOrder& list, std::size_t from) {
  const std::uint32_t rec = list[from];
  // Removing rec first keeps the search from finding rec itself.
  list.erase(from);
  std::size_t to = lowerBoundIn(list, rec);
  list.insert(to, rec);
  return to;
}

std::size_t TagData::lowerBoundKeyIn(const TagOrder& list, const char* key) const {
  // Ignores record numbers, so the result is the first entry whose key is not below key, which is
  // the lowest record number with that key.
  return list.lowerBound([this, key](std::uint32_t e) { return compareKeys(keyOf(e), key) < 0; });
}

// `all` keeps every passing record in order; the record moves there (or
// leaves, or enters). Then order: the old key's place goes to the next
// record of that key, or is given up; the new key's place goes to the record
// when it now comes first among its key.
void TagData::uniqueRecordChanged(std::uint32_t rec, const char* newKey, bool pass) {
  char* slot = keys.data() + std::size_t(rec - 1) * keyLen;
  const std::size_t len = std::size_t(keyLen);
  const bool wasIn = passes[rec - 1] != 0;
  // When membership does not change and the key is the same, or the record does not pass, only the
  // slot is updated.
  if (wasIn == pass && (!pass || std::memcmp(slot, newKey, len) == 0)) {
    std::memcpy(slot, newKey, len);
    return;
  }
  // A copy, because the slot is overwritten before the old key's next record is found.
  const std::string oldKey(slot, len);
  // rec's places, found while its key slot still holds the old key.
  long orderPos = -1;
  if (member[rec - 1]) {
    // Order holds at most one record per key, so a search by key finds rec's entry if rec holds
    // that place.
    std::size_t opos = lowerBoundKey(slot);
    if (opos < order.size() && order[opos] == rec) orderPos = static_cast<long>(opos);
  }
  if (wasIn) {
    // all is ordered by key and then record, so rec is found while the slot still holds its old
    // key.
    std::size_t pos = lowerBoundIn(all, rec);
    if (pos < all.size() && all[pos] == rec) all.erase(pos);
  }
  if (orderPos >= 0) order.erase(static_cast<std::size_t>(orderPos));
  member[rec - 1] = 0;
  std::memcpy(slot, newKey, len);
  passes[rec - 1] = pass ? 1 : 0;
  // The next record of the old key (all is in order again without rec)
  // takes the place rec gave up.
  if (orderPos >= 0) {
    std::size_t next = lowerBoundKeyIn(all, oldKey.data());
    // With rec gone from all, the first entry with the old key is the lowest remaining record of
    // that key, and it goes into rec's old place without breaking the key order.
    if (next < all.size() && std::memcmp(keyOf(all[next]), oldKey.data(), len) == 0) {
      order.insert(static_cast<std::size_t>(orderPos), all[next]);
      member[all[next] - 1] = 1;
    }
  }
  if (!pass) return;
  std::size_t newPos = lowerBoundIn(all, rec);
  all.insert(newPos, rec);
  // rec stands for its new key when it comes first among it.
  if (newPos > 0 && std::memcmp(keyOf(all[newPos - 1]), slot, len) == 0) return;
  std::size_t opos = lowerBoundKey(slot);
  // If a higher-numbered record stands for this key, rec takes its place: with key "A" held by
  // record 9, a change of record 4 to "A" puts 4 in the order and clears member for 9.
  if (opos < order.size() && std::memcmp(keyOf(order[opos]), slot, len) == 0) {
    member[order[opos] - 1] = 0;
    order.set(opos, rec);
  } else {
    order.insert(opos, rec);
  }
  member[rec - 1] = 1;
}

TagData* DataImpl::seekTag() {
  // With no tag selected, seeks use the first tag of the first index that has tags.
  if (selected) return selected;
  for (auto& idx : indexes)
    if (!idx->tags.empty()) return idx->tags.front().get();
  return nullptr;
}

int DataImpl::seekKey(const std::string& key) {
  TagData* tag = seekTag();
  if (!tag) return fail(kErrTagName, "d4seek()", path.c_str(), "no tag");
  // Flushing first makes the order include any pending write.
  int rc = flush();
  if (rc < 0) return rc;
  // key must already be keyLen bytes in the tag's encoding; the result is the first record whose
  // key is not before it.
  std::size_t pos = tag->lowerBoundKey(key.data());
  if (pos >= tag->order.size()) return setEof();
  std::uint32_t rec = tag->order[pos];
  // Without a selected tag the file moves in record order, so the tag position is not stored.
  if (tag == selected) orderPos = static_cast<long>(pos);
  rc = load(rec);
  if (rc < 0) return rc;
  // Only an exact full-key match succeeds: "AB" padded to "AB   " against a key of "ABC  " gives
  // r4after, with "ABC" loaded.
  return std::memcmp(tag->keyOf(rec), key.data(), std::size_t(tag->keyLen)) == 0 ? r4success : r4after;
}

int DataImpl::tagsRecordWritten(long rec) {
  int rc = 0;
  for (auto& idx : indexes)
    for (auto& t : idx->tags) {
      int r = t->recordWritten(*this, static_cast<std::uint32_t>(rec));
      // Every tag is updated even after one fails; the first error is returned.
      if (r < 0 && rc == 0) rc = r;
    }
  return rc;
}

int DataImpl::rebuildTags() {
  for (auto& idx : indexes)
    for (auto& t : idx->tags) {
      int rc = t->build(*this);
      // Stops at the first tag that fails, so the tags after it are not rebuilt.
      if (rc < 0) return fail(kErrKey, "index", t->expr.c_str());
    }
  return 0;
}

}  // namespace dbf

using dbf::DataImpl;
using dbf::TagData;

namespace {

std::unique_ptr<TagData> makeTag(Data4& data, const TAG4INFO& info) {
  DataImpl& m = data.impl();
  auto tag = std::make_unique<TagData>();
  // The name is cut to ten characters before upperAscii.
  tag->name = dbf::upperAscii(text::cut(info.name, 10));
  tag->expr = info.expression ? info.expression : "";
  tag->filterText = info.filter ? info.filter : "";
  // A filter of spaces only counts as no filter.
  if (tag->filterText.find_first_not_of(' ') == std::string::npos) tag->filterText.clear();
  tag->unique = info.unique != 0;
  tag->descending = info.descending != 0;
  dbf::ExpressionEngine& engine = dbf::engineOf(m);
  tag->key = engine.compileKey(data, tag->expr);
  if (!tag->key) {
    // kErrKey is reported only when no error is already set in errorCode.
    if (m.code->errorCode >= 0) m.fail(dbf::kErrKey, "i4create()", tag->expr.c_str());
    return nullptr;
  }
  tag->keyLen = tag->key->length();
  tag->keyType = tag->key->type();
  // A key of zero or negative length cannot be stored, so the tag is rejected.
  if (tag->keyLen <= 0) {
    m.fail(dbf::kErrKey, "i4create()", tag->expr.c_str());
    return nullptr;
  }
  if (!tag->filterText.empty()) {
    tag->filter = engine.compileFilter(data, tag->filterText);
    if (!tag->filter) {
      if (m.code->errorCode >= 0) m.fail(dbf::kErrKey, "i4create()", tag->filterText.c_str());
      return nullptr;
    }
  }
  // The tag is returned unbuilt and without an index.
  return tag;
}

}  // namespace

Index4* i4create(Data4* d, const char* name, const TAG4INFO* tags) {
  if (!d) return nullptr;
  DataImpl& m = d->impl();
  // The list must hold at least one named tag.
  if (!tags || !tags->name) {
    m.fail(dbf::kErrParameter, "i4create()", m.path.c_str(), "no tags");
    return nullptr;
  }
  // Flushing first lets the builds read every written record.
  if (m.flush() < 0) return nullptr;
  std::string indexName = dbf::indexNameFor(m, name);
  auto index = std::make_unique<Index4>();
  index->data = d;
  index->name = indexName;
  std::vector<dbf::TagDef> defs;
  for (const TAG4INFO* t = tags; t->name; ++t) {
    auto tag = makeTag(*d, *t);
    // On any failure the new index is freed, and an open index with the same name stays as it was.
    if (!tag) return nullptr;
    tag->index = index.get();
    if (tag->build(m) < 0) {
      m.fail(dbf::kErrKey, "i4create()", tag->expr.c_str());
      return nullptr;
    }
    defs.push_back({tag->name, tag->expr, tag->filterText, t->unique, t->descending});
    index->tags.push_back(std::move(tag));
  }
  // An open index with the same name is closed only once every new tag has been built; closing it
  // drops the selection if one of its tags was selected.
  if (Index4* old = d4index(d, indexName.c_str())) i4close(old);
  dbf::registry()[dbf::registryKey(m, indexName)] = defs;
  m.indexes.push_back(std::move(index));
  return m.indexes.back().get();
}

Index4* i4open(Data4* d, const char* name) {
  if (!d) return nullptr;
  DataImpl& m = d->impl();
  // Normalized the same way as in i4create, so any spelling of the name that gives the same result
  // reaches the same entry.
  std::string indexName = dbf::indexNameFor(m, name);
  // An index that is already open is returned as it is, without a rebuild.
  if (Index4* open = d4index(d, indexName.c_str())) return open;
  auto it = dbf::registry().find(dbf::registryKey(m, indexName));
  if (it == dbf::registry().end()) {
    m.code->openError(dbf::kErrIndex, "i4open()", indexName.c_str());
    return nullptr;
  }
  // A copy, because i4create assigns a new value to this registry entry while list still points at
  // the strings.
  std::vector<dbf::TagDef> defs = it->second;
  std::vector<TAG4INFO> list;
  for (const dbf::TagDef& t : defs)
    list.push_back({t.name.c_str(), t.expr.c_str(), t.filter.c_str(), t.unique, t.descending});
  // The null name ends the list for i4create.
  list.push_back({nullptr, nullptr, nullptr, 0, 0});
  // Passes the caller's name, which normalizes to indexName again.
  return i4create(d, name, list.data());
}

int i4close(Index4* index) {
  if (!index || !index->data) return dbf::kErrParameter;
  DataImpl& m = index->data->impl();
  // The selection is cleared first when it points into this index. Erasing the entry destroys the
  // index, so the handle must not be used afterwards.
  ++m.changes;
  for (auto& t : index->tags)
    if (m.selected == t.get()) m.selected = nullptr;
  for (auto it = m.indexes.begin(); it != m.indexes.end(); ++it) {
    if (it->get() == index) {
      m.indexes.erase(it);
      return 0;
    }
  }
  return dbf::kErrParameter;
}

int i4reindex(Index4* index) {
  if (!index || !index->data) return dbf::kErrParameter;
  DataImpl& m = index->data->impl();
  int rc = m.flush();
  if (rc < 0) return rc;
  for (auto& t : index->tags)
    if (t->build(m) < 0) return m.fail(dbf::kErrKey, "i4reindex()", t->expr.c_str());
  return 0;
}

Index4* d4index(Data4* d, const char* name) {
  if (!d) return nullptr;
  DataImpl& m = d->impl();
  std::string want = dbf::indexNameFor(m, name);
  for (auto& idx : m.indexes)
    if (idx->name == want) return idx.get();
  return nullptr;
}

// ---- Tag4 ------------------------------------------------------------------------

int Tag4::init(Data4& data, const char* name) {
  // The handle stays invalid (tag_ null) when no tag matches; a null name never matches.
  data_ = &data;
  tag_ = nullptr;
  DataImpl& m = data.impl();
  for (auto& idx : m.indexes)
    for (auto& t : idx->tags)
      if (name && dbf::sameName(t->name, name)) {
        tag_ = t.get();
        return 0;
      }
  // Reported only while errTagName is set; kErrTagName is returned either way.
  if (m.code->errTagName) m.fail(dbf::kErrTagName, name ? name : "", m.path.c_str());
  return dbf::kErrTagName;
}

int Tag4::initFirst(Data4& data) {
  data_ = &data;
  tag_ = nullptr;
  for (auto& idx : data.impl().indexes)
    if (!idx->tags.empty()) {
      tag_ = idx->tags.front().get();
      return 0;
    }
  // A file with no tags gives r4eof and an invalid handle.
  return r4eof;
}

int Tag4::initNext() {
  if (!data_ || !tag_) return r4eof;
  bool next = false;
  for (auto& idx : data_->impl().indexes)
    for (auto& t : idx->tags) {
      if (next) {
        tag_ = t.get();
        return 0;
      }
      // A tag no longer open is never found, so the walk ends with r4eof.
      if (t.get() == tag_) next = true;
    }
  tag_ = nullptr;
  return r4eof;
}

const char* Tag4::alias() const { return tag_ ? tag_->name.c_str() : ""; }
const char* Tag4::expr() const { return tag_ ? tag_->expr.c_str() : ""; }
const char* Tag4::filterExpr() const { return tag_ ? tag_->filterText.c_str() : ""; }
int Tag4::keyLength() const { return tag_ ? tag_->keyLen : 0; }
char Tag4::keyType() const { return tag_ ? tag_->keyType : '\0'; }
bool Tag4::unique() const { return tag_ && tag_->unique; }
bool Tag4::descending() const { return tag_ && tag_->descending; }

int Tag4::setFilter(std::function<bool(Data4&)> filter) {
  if (!tag_ || !data_) return dbf::kErrParameter;
  DataImpl& m = data_->impl();
  // Pending writes are flushed before the tag is rebuilt under the new test.
  int rc = m.flush();
  if (rc < 0) return rc;
  tag_->filterFn = std::move(filter);
  // Dropping the compiled filter leaves the callback as the only test; filterText keeps its old
  // value.
  tag_->filter.reset();
  if (tag_->build(m) < 0) return m.fail(dbf::kErrKey, "Tag4::setFilter()", tag_->expr.c_str());
  return 0;
}

// ---- selection and seek --------------------------------------------------------------

int d4tagSelect(Data4* d, const Tag4& tag) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  // A handle that is invalid, belongs to another file, or names a tag no longer open clears the
  // selection, so the file runs in record order.
  TagData* t = tag.isValid() && tag.data() == d ? tag.tag() : nullptr;
  bool known = false;
  for (auto& idx : m.indexes)
    for (auto& x : idx->tags)
      if (x.get() == t) known = true;
  // changes counts only a real change of selection.
  if (m.selected != (known ? t : nullptr)) ++m.changes;
  m.selected = known ? t : nullptr;
  return 0;
}

int d4tagSelect(Data4* d, Tag4* tag) {
  // A null pointer selects no tag.
  if (!tag) return d4tagSelect(d, Tag4());
  return d4tagSelect(d, *tag);
}

Tag4 d4tag(Data4* d, const char* name) {
  Tag4 t;
  // The handle stays invalid when d is null or no tag of that name exists.
  if (d) t.init(*d, name);
  return t;
}

Tag4 d4tagSelected(Data4* d) {
  Tag4 t;
  if (!d || !d->impl().selected) return t;
  int savedSwitch = d->impl().code->errTagName;
  // The report switch is turned off for the search and then restored.
  d->impl().code->errTagName = 0;
  t.init(*d, d->impl().selected->name.c_str());
  d->impl().code->errTagName = savedSwitch;
  return t;
}

long d4orderCount(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.appending) return m.fail(dbf::kErrParameter, "d4orderCount()", m.path.c_str(), "record being appended");
  int rc = m.flush();
  if (rc < 0) return rc;
  // With a tag selected, only the records in its order are counted: passing records, one per key
  // in a unique tag.
  return m.selected ? static_cast<long>(m.selected->order.size()) : m.count();
}

long d4orderRecNo(Data4* d, long position) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.appending) return m.fail(dbf::kErrParameter, "d4orderRecNo()", m.path.c_str(), "record being appended");
  int rc = m.flush();
  if (rc < 0) return rc;
  // Positions count from 0; any position outside the order gives -1.
  if (position < 0) return -1;
  if (m.selected) {
    if (static_cast<std::size_t>(position) >= m.selected->order.size()) return -1;
    return static_cast<long>(m.selected->order[static_cast<std::size_t>(position)]);
  }
  // Without a selected tag, position p is record p + 1, so position 0 is record 1.
  return position < m.count() ? position + 1 : -1;
}

long d4orderPosition(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.appending) return m.fail(dbf::kErrParameter, "d4orderPosition()", m.path.c_str(), "record being appended");
  int rc = m.flush();
  if (rc < 0) return rc;
  if (!m.hasRecord()) return -1;
  // Position from 0, in tag order or in record order; -1 with no current record.
  return m.selected ? m.currentOrderPosition() : m.recNo - 1;
}

int d4seekN(Data4* d, const char* text, int len) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  TagData* tag = m.seekTag();
  if (!tag) return m.fail(dbf::kErrTagName, "d4seek()", m.path.c_str(), "no tag");
  // A null text, or a negative len, seeks an empty value.
  std::string_view sought(text ? text : "", text ? static_cast<std::size_t>(std::max(len, 0)) : 0);
  std::string key;
  switch (tag->keyType) {
    case 'N':
      // Number and date keys are encoded as orderedNumberKey values, from the number at the start
      // of the text or from the trimmed date as a day count.
      key = dbf::orderedNumberKey(dbf::leadingNumber(sought));
      break;
    case 'D':
      key = dbf::orderedNumberKey(static_cast<double>(dbf::dateToDays(text::trim(sought))));
      break;
    case 'L': {
      // T, t, Y or y at the start means true; anything else, or empty text, means false.
      char c = sought.empty() ? 'F' : sought[0];
      key.assign(1, (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'T' : 'F');
      break;
    }
    default:
      key = std::string(sought.substr(0, std::min<std::size_t>(sought.size(), std::size_t(tag->keyLen))));
      break;
  }
  // Pads text with spaces, so a shorter value matches exactly only a key that equals it plus
  // trailing blanks.
  key.resize(std::size_t(tag->keyLen), tag->keyType == 'C' ? ' ' : '\0');
  return m.seekKey(key);
}

int d4seek(Data4* d, const char* text) {
  // The length comes from strlen, so the text must end with a zero byte.
  return d4seekN(d, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

int d4seekDouble(Data4* d, double value) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  TagData* tag = m.seekTag();
  if (!tag) return m.fail(dbf::kErrTagName, "d4seek()", m.path.c_str(), "no tag");
  if (tag->keyType != 'N' && tag->keyType != 'D')
    return m.fail(dbf::kErrParameter, "d4seekDouble()", m.path.c_str(), "text key");
  // value is encoded as given; for a date tag it has to be the day count that dateToDays would
  // produce.
  return m.seekKey(dbf::orderedNumberKey(value));
}
