#pragma once
// Adds up numeric fields of records exactly: each field's text in the
// engine's own form (blanks, an optional '-', the digits with the point at
// its place) is the integer its digits spell, signed, over 10^decimals; the
// integers of many records are added into one 64-bit total per field, read
// four neighbouring fields at a time by the vector step of digit_lanes.h.
//
// A field that is not in that form in a record (all blanks, a '+', blanks
// after the number, a damaged byte, ...) is not added: add() names it, and
// the caller reads that text by itself. Fields no lane can read (see
// laneFits) are never added (slotOf gives -1). Without the vector
// instructions nothing is laid out and enabled() is false.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dbf/digit_lanes.h"

namespace dbf {

class RecordDigits {
 public:
  // The largest integer a lane reads has 15 digits, so a total may take this
  // many adds before it could overflow; the caller moves its totals
  // elsewhere (and zeroes them) at least this often.
  static constexpr int kSafeAdds = 9000;

  // Lays out the fields (the caller's field i is fields[i]) of records of
  // recordLength bytes.
  void describe(const std::vector<DigitField>& fields, int recordLength);
  bool enabled() const { return !quads_.empty(); }

  // How many totals one set of totals has (zeroed by the caller), and where
  // field i's total is in it; -1 for a field that is never added.
  std::size_t width() const { return quads_.size() * 8; }
  int slotOf(int field) const {
    return field >= 0 && static_cast<std::size_t>(field) < slots_.size() ? slots_[static_cast<std::size_t>(field)] : -1;
  }

  // Adds the fields of the record to the totals; returns how many fields it
  // did not add for their text, their numbers written to missed (room for
  // every field described).
  std::size_t add(const char* record, std::int64_t* totals, int* missed) const;

 private:
  struct Quad {
    DigitQuad lanes;
    int field[4] = {};      // the caller's numbers of the lanes' fields
    unsigned real = 0;      // quadword bits of the lanes that are fields (not repeats)
  };
  std::vector<Quad> quads_;
  std::vector<int> slots_;
};

}  // namespace dbf
