#pragma once
// The layout shared by the vector readers of numeric fields (RecordNumbers,
// which gives doubles, and RecordDigits, which gives the exact integers of
// their digits): up to four neighbouring fields of a record, lying within 64
// bytes, are read in one 64-byte vector, one field per 16-byte lane.
//
// Used only on processors with the 64-byte vector instructions of AVX-512
// (with byte permutes) and BMI; digitVectorsUsed() says whether they may be.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dbf {

// A numeric field: where it is in the record and how it is written.
struct DigitField {
  int offset = 0, len = 0, dec = 0;
};

// Whether a lane can read the field: at most 16 bytes, at most 15 digits (a
// point, or fewer than 16 bytes), decimals inside the width.
inline bool laneFits(const DigitField& f) {
  return f.len >= 1 && f.len <= 16 && f.dec >= 0 && f.dec < f.len && !(f.len == 16 && f.dec == 0);
}

// Up to four fields in one vector. The 64 bytes from `load` are read (only
// those the fields use, so nothing past the record is touched); a byte
// permute puts each field's text right-aligned in its lane, blanks in front
// of it. Per lane then: a shuffle that drops the point from the digits, and
// the point's place as one bit per byte of the vector. Lanes past the
// quad's fields read its last field again.
struct alignas(64) DigitQuad {
  unsigned char perm[64];
  unsigned char drop[64];
  std::uint64_t loadMask = 0;  // bytes of the 64 from load the fields use
  std::uint64_t textMask = 0;  // lane bytes that hold text (the rest are blanks)
  std::uint64_t pointAt = 0;
  int load = 0;
  int offset[4] = {}, len[4] = {}, dec[4] = {};
};

// How many of lanes[first ..] (in offset order, each laneFits) one quad
// takes: up to four that lie within 64 bytes.
std::size_t quadTake(const std::vector<const DigitField*>& lanes, std::size_t first);
// The quad of lanes[first .. first + count).
DigitQuad layQuad(const std::vector<const DigitField*>& lanes, std::size_t first, std::size_t count);

// Whether the vector readers are used: the processor has the instructions
// and the test seam allows them.
bool digitVectorsUsed();
// Test seam: false makes every reader described from then on read field by
// field, as on a processor without the instructions.
void allowDigitVectors(bool allow);

}  // namespace dbf
