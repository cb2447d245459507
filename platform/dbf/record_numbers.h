#pragma once
// The numbers of the current record's numeric fields, read a group of fields
// at a time and kept until the record buffer changes.
//
// A scan that reads many numeric fields of every record spends most of its
// time turning field texts into numbers. Read one at a time, each text costs
// a full pass of classifying and combining its bytes. On a processor with the
// 64-byte vector instructions of AVX-512 (with byte permutes) and BMI, up to
// four neighbouring fields share one such pass. The second field of a group
// read in a record reads the whole group, and the other reads of that record
// are a load (the first is read by itself, so that reading one field of each
// record costs no more than before). When every group of the previous record
// was asked for (a scan), the first read reads all groups at once. Without
// those instructions nothing is kept (enabled() is false) and each field is
// read by itself.
//
// Every value is exactly what FixedNumber::read gives for the field's text:
// a text in the engine's own form (blanks, an optional '-', digits, the point
// at its place) is combined into an integer of at most 15 digits and divided
// once by 10^decimals, as leadingNumber does; every other text is read by
// leadingNumber itself.
//
// The owner calls forget() whenever the record buffer may have changed (a
// record loaded, a field assigned, the buffer blanked or restored), which
// makes every kept value stale at once, or loaded() when it copied a record
// into the buffer from bytes that stay put. disable() turns the keeping off
// for good: it is used once the buffer was handed out for writing, so that a
// write through that pointer, whenever it comes, can never be missed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dbf/digit_lanes.h"
#include "platform/dbf/number_text.h"

namespace dbf {

class RecordNumbers {
 public:
  // One numeric field of the record: where it is and how it reads.
  struct Field {
    int slot;  // the owner's number for it (0 .. slots - 1)
    int offset, len, dec;
  };
  static constexpr int kGroupSize = 8;

  RecordNumbers() = default;
  RecordNumbers(const RecordNumbers&) = delete;
  RecordNumbers& operator=(const RecordNumbers&) = delete;

  // Lays out the groups for a record of recordLength bytes whose numeric
  // fields are listed (any order, slots below slots). Keeping is enabled when
  // the processor has the vector instructions and the vectors are allowed.
  void describe(const std::vector<Field>& fields, int slots, int recordLength);

  // Where the value of a slot is kept, -1 when the slot is not read through
  // the groups (then the field is read by itself).
  int placeOf(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < slotPlace_.size() ? slotPlace_[static_cast<std::size_t>(slot)] : -1;
  }
  int groupOf(int place) const { return placeGroup_[static_cast<std::size_t>(place)]; }

  bool enabled() const { return enabled_; }

  // Whether the kept value of a group is the record buffer's (never after
  // disable()).
  bool fresh(int group) const { return groupGen_[static_cast<std::size_t>(group)] == gen_; }
  double kept(int place) const { return values_[static_cast<std::size_t>(place)]; }
  // Reads the group from the given record buffer and returns true; or, the
  // first time the group is asked for in this record (unless the record is
  // read whole, see above), returns false and the caller reads its field by
  // itself, so that reading one field of each record costs one field.
  // enabled() must hold.
  [[gnu::noinline]] bool read(int group, const char* record);

  // The number kept at a place, its group read from the given record
  // buffer when it is not fresh (asked for twice when the first ask leaves
  // the field to the caller). enabled() must hold.
  double value(int place, const char* record) {
    const int g = groupOf(place);
    if (!fresh(g) && !read(g, record)) read(g, record);
    return kept(place);
  }

  // The record buffer changed.
  void forget() {
    endRecord();
    source_ = nullptr;
  }
  // The record buffer was just filled with a copy of these bytes, which stay
  // as they are until sourceGone() or forget(). Groups are then read from
  // them rather than from the buffer: reading a buffer right after it was
  // copied waits for the copy's stores to complete.
  void loaded(const char* bytes) {
    endRecord();
    source_ = bytes;
  }
  // The bytes given to loaded() are about to change or to be freed.
  void sourceGone() { source_ = nullptr; }
  void disable() {
    enabled_ = false;
    ++gen_;  // nothing kept is fresh from now on
  }


 private:
  // Up to four neighbouring fields read in one 64-byte vector (see
  // digit_lanes.h), and the divisors of their lanes' values.
  struct alignas(64) Quad {
    DigitQuad lanes;
    double scale[8];
    int place = 0;  // the lanes' values go to values_[place .. place + 3]
  };
  struct Group {
    std::size_t firstQuad = 0, quads = 0;      // in quads_
    std::size_t firstSingle = 0, singles = 0;  // in singles_
  };
  // A numeric field no lane can read (wider than 16 bytes, 16 digits): read
  // with FixedNumber.
  struct Single {
    int place, offset;
    FixedNumber number;
  };

  void endRecord() {
    // A record whose every group was asked for is taken for a scan: the
    // next record's first read reads them all.
    readAll_ = groupsUsed_ == groups_.size() && !groups_.empty();
    groupsUsed_ = 0;
    ++gen_;
  }
  void readGroup(std::size_t g, const char* record);
#if defined(__x86_64__)
  [[gnu::target("avx512f,avx512bw,avx512dq,avx512vbmi,bmi,bmi2")]] void readQuads(const Quad* quads, std::size_t n,
                                                                          const char* record);
#endif

  bool enabled_ = false;
  bool readAll_ = false;
  std::size_t groupsUsed_ = 0;  // groups asked for in the current record
  std::uint64_t gen_ = 1;
  const char* source_ = nullptr;
  std::vector<int> slotPlace_;           // per slot, its place in values_ (-1: none)
  std::vector<int> placeGroup_;          // per place, its group
  std::vector<std::uint64_t> groupGen_;  // per group, gen_ when last read
  std::vector<std::uint64_t> askedGen_;  // per group, gen_ when first asked for
  std::vector<double> values_;           // per place
  std::vector<Group> groups_;
  std::vector<Quad> quads_;
  std::vector<Single> singles_;
};

}  // namespace dbf
