/*
 * Builds and fills the per-record cache of numeric field values. describe() resets every table,
 * takes the fields lying inside the record, sorts them by offset and cuts them into groups of
 * kGroupSize. Within a group, lane-readable fields become quads and the rest become singles, each
 * given a place in values_. read() and readGroup() fill a group's places and stamp groupGen_ with
 * gen_, so fresh() holds until gen_ next changes. readQuads() converts quads two at a time.
 */
#include "platform/dbf/record_numbers.h"

#include <algorithm>
#include <string_view>

#include "platform/dbf/digit_lanes_avx512.h"

namespace dbf {

void RecordNumbers::describe(const std::vector<Field>& fields, int slots, int recordLength) {
  enabled_ = false;
  // groupGen_ is refilled with 0 below and gen_ starts at 1 and only grows, so no group is fresh
  // after describe().
  ++gen_;
  slotPlace_.assign(static_cast<std::size_t>(std::max(slots, 0)), -1);
  placeGroup_.clear();
  values_.clear();
  groups_.clear();
  quads_.clear();
  singles_.clear();
  groupGen_.clear();
  askedGen_.clear();
  if (!digitVectorsUsed()) return;

  std::vector<Field> list;
  // Fields with an out-of-range slot, an empty length or bytes outside the record are dropped.
  // Their slotPlace_ stays -1 and the caller reads them itself.
  for (const Field& f : fields)
    if (f.slot >= 0 && f.slot < slots && f.offset >= 0 && f.len >= 1 && f.offset + f.len <= recordLength)
      list.push_back(f);
  std::sort(list.begin(), list.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });

  auto newPlace = [&](int group) {
    placeGroup_.push_back(group);
    return static_cast<int>(placeGroup_.size()) - 1;
  };
  // Groups are consecutive fields in offset order; for example, 19 fields give groups of 8, 8 and
  // 3.
  for (std::size_t first = 0; first < list.size(); first += kGroupSize) {
    const std::size_t end = std::min(list.size(), first + kGroupSize);
    const int g = static_cast<int>(groups_.size());
    Group group;
    group.firstQuad = quads_.size();
    group.firstSingle = singles_.size();
    std::vector<DigitField> shapes;  // of the lane fields, in offset order
    std::vector<int> slots;
    shapes.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
      const Field& f = list[i];
      const DigitField shape{f.offset, f.len, f.dec};
      if (laneFits(shape)) {
        shapes.push_back(shape);
        slots.push_back(f.slot);
      } else {
        const int place = newPlace(g);
        slotPlace_[static_cast<std::size_t>(f.slot)] = place;
        singles_.push_back({place, f.offset, FixedNumber(f.len, f.dec)});
      }
    }
    std::vector<const DigitField*> lanes;
    // The pointers point into shapes, which is not changed after this, so they stay valid through
    // layQuad.
    for (const DigitField& shape : shapes) lanes.push_back(&shape);
    for (std::size_t i = 0; i < lanes.size();) {
      const std::size_t count = quadTake(lanes, i);
      Quad q;
      q.lanes = layQuad(lanes, i, count);
      // Every quad takes four consecutive places even with fewer fields, so the 256-bit store at
      // q.place always stays inside values_.
      for (int lane = 0; lane < 4; ++lane) {
        // Lanes past the quad's fields read the last one again into a place
        // nobody asks for.
        const int place = newPlace(g);
        if (lane == 0) q.place = place;
        if (static_cast<std::size_t>(lane) < count) slotPlace_[static_cast<std::size_t>(slots[i + static_cast<std::size_t>(lane)])] = place;
        // The divisor is written to both quadwords of the lane, so picking even quadwords yields
        // each lane's 10^decimals; for example, dec 2 gives 100.
        q.scale[2 * lane] = q.scale[2 * lane + 1] = detail::kPow10[q.lanes.dec[lane]];
      }
      quads_.push_back(q);
      i += count;
    }
    group.quads = quads_.size() - group.firstQuad;
    group.singles = singles_.size() - group.firstSingle;
    groups_.push_back(group);
  }
  // values_ is sized only after every place is numbered.
  values_.assign(placeGroup_.size(), 0.0);
  groupGen_.assign(groups_.size(), 0);
  askedGen_.assign(groups_.size(), 0);
  enabled_ = !groups_.empty();
}

#if defined(__x86_64__)

namespace {

// The numbers of a quad's four lanes, each lane's in its first quadword, not
// yet divided by 10^decimals: a '-' sets the sign bit, also of a zero, since
// -m / 10^decimals is exactly -(m / 10^decimals) and "-0.00" reads -0 as
// leadingNumber reads it. bad as lanes::digits.
[[DBF_VECTOR_TARGET, gnu::always_inline]] inline __m512d signedDigits(const char* record, const DigitQuad& q,
                                                                      std::uint64_t& bad) {
  __m512i sign;
  const __m512i m = lanes::digits(record, q, sign, bad);
  // The magnitude is converted as unsigned and the sign applied by XOR on the bit pattern, not by
  // negation, so a '-' zero stays negative.
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(_mm512_cvtepu64_pd(m)), _mm512_slli_epi64(sign, 56)));
}

}  // namespace

// Two quads share one division: their lanes' first quadwords are gathered
// into one vector of eight.
[[DBF_VECTOR_TARGET]] void RecordNumbers::readQuads(const Quad* quads, std::size_t n, const char* record) {
  // Indexes 0..6 pick the first quadwords of the first operand's lanes and 8..14 those of the
  // second.
  const __m512i firsts = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  // This runs after the vector store, so the text-read value overwrites what the vector wrote for
  // a bad lane.
  auto repair = [&](const Quad& q, std::uint64_t bad) {
    for (int lane = 0; lane < 4; ++lane)
      if ((bad >> (16 * lane)) & 0xFFFFu)
        values_[static_cast<std::size_t>(q.place + lane)] =
            leadingNumberOutOfLine(std::string_view(record + q.lanes.offset[lane], static_cast<std::size_t>(q.lanes.len[lane])));
  };
  std::size_t i = 0;
  // Quads are taken in pairs; an odd count leaves one for the tail below.
  for (; i + 1 < n; i += 2) {
    const Quad& a = quads[i];
    const Quad& b = quads[i + 1];
    std::uint64_t badA, badB;
    const __m512d wholeA = signedDigits(record, a.lanes, badA);
    const __m512d wholeB = signedDigits(record, b.lanes, badB);
    const __m512d wholes = _mm512_permutex2var_pd(wholeA, firsts, wholeB);
    const __m512d scales = _mm512_permutex2var_pd(_mm512_load_pd(a.scale), firsts, _mm512_load_pd(b.scale));
    const __m512d values = _mm512_div_pd(wholes, scales);
    // The low four values belong to a's places and the high four to b's.
    _mm256_storeu_pd(values_.data() + a.place, _mm512_castpd512_pd256(values));
    _mm256_storeu_pd(values_.data() + b.place, _mm512_extractf64x4_pd(values, 1));
    if ((badA | badB) != 0) [[unlikely]] {
      repair(a, badA);
      repair(b, badB);
    }
  }
  if (i < n) {
    const Quad& a = quads[i];
    std::uint64_t bad;
    const __m512d whole = signedDigits(record, a.lanes, bad);
    // Only the low three index bits count here, so the upper half repeats the lower one and only
    // the low 256 bits are stored.
    const __m512d values = _mm512_div_pd(_mm512_permutexvar_pd(firsts, whole), _mm512_permutexvar_pd(firsts, _mm512_load_pd(a.scale)));
    _mm256_storeu_pd(values_.data() + a.place, _mm512_castpd512_pd256(values));
    if (bad != 0) [[unlikely]]
      repair(a, bad);
  }
}
#endif

void RecordNumbers::readGroup(std::size_t g, const char* record) {
  const Group& group = groups_[g];
#if defined(__x86_64__)
  readQuads(quads_.data() + group.firstQuad, group.quads, record);
#endif
  for (std::size_t i = 0; i < group.singles; ++i) {
    const Single& s = singles_[group.firstSingle + i];
    values_[static_cast<std::size_t>(s.place)] = s.number.read(record + s.offset);
  }
  // Marks the group fresh until the next gen_ change.
  groupGen_[g] = gen_;
}

bool RecordNumbers::read(int group, const char* record) {
  // Bytes given to loaded() replace the buffer while they stay valid.
  if (source_) record = source_;
  // A scan: every group is read and marked fresh. groupsUsed_ is set to the full count so
  // endRecord() keeps readAll_ for the next record.
  if (readAll_) {
#if defined(__x86_64__)
    readQuads(quads_.data(), quads_.size(), record);
#endif
    for (const Single& s : singles_) values_[static_cast<std::size_t>(s.place)] = s.number.read(record + s.offset);
    std::fill(groupGen_.begin(), groupGen_.end(), gen_);
    groupsUsed_ = groups_.size();
    return true;
  }
  const std::size_t g = static_cast<std::size_t>(group);
  // The first ask of a record only records itself and counts toward groupsUsed_. A second ask in
  // the same generation reads the group.
  if (askedGen_[g] != gen_) {
    askedGen_[g] = gen_;
    ++groupsUsed_;
    return false;
  }
  readGroup(g, record);
  return true;
}

}  // namespace dbf

