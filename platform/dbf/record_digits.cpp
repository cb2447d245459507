/*
 * Lays out fields into quads of up to four lanes, then adds each record's lane values into 64-bit
 * totals, eight totals per quad. describe() keeps only the fields a lane can read that lie inside
 * the record. It sorts them by offset, groups them with quadTake and layQuad, and maps each field
 * to the totals slot of its lane's first quadword. add() reads one quad per vector with
 * lanes::digits, negates the signed lanes, and adds only the real lanes that read well.
 */
#include "platform/dbf/record_digits.h"

#include <algorithm>

#include "platform/dbf/digit_lanes_avx512.h"

namespace dbf {

void RecordDigits::describe(const std::vector<DigitField>& fields, int recordLength) {
  quads_.clear();
  // Every field starts at -1; only fields placed in a quad get a slot below.
  slots_.assign(fields.size(), -1);
  if (!digitVectorsUsed()) return;
  std::vector<int> order;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DigitField& f = fields[i];
    if (laneFits(f) && f.offset >= 0 && f.offset + f.len <= recordLength) order.push_back(static_cast<int>(i));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return fields[static_cast<std::size_t>(a)].offset < fields[static_cast<std::size_t>(b)].offset;
  });
  std::vector<const DigitField*> lanes;
  for (int i : order) lanes.push_back(&fields[static_cast<std::size_t>(i)]);
  for (std::size_t i = 0; i < lanes.size();) {
    const std::size_t count = quadTake(lanes, i);
    Quad q;
    q.lanes = layQuad(lanes, i, count);
    for (std::size_t lane = 0; lane < count; ++lane) {
      const int field = order[i + lane];
      q.field[lane] = field;
      // Bit 2*lane marks the lane's first quadword, where its value sits. This makes real usable
      // directly as the __mmask8 of the add.
      q.real |= 1u << (2 * lane);
      // Quad 1 lane 2 lands at 8*1 + 2*2 = 12, matching the eight totals each quad owns in add().
      slots_[static_cast<std::size_t>(field)] = static_cast<int>(8 * quads_.size() + 2 * lane);
    }
    quads_.push_back(q);
    i += count;
  }
}

#if defined(__x86_64__)

[[DBF_VECTOR_TARGET]] std::size_t RecordDigits::add(const char* record, std::int64_t* totals, int* missed) const {
  std::size_t n = 0;
  for (const Quad& q : quads_) {
    __m512i sign;
    std::uint64_t bad;
    const __m512i m = lanes::digits(record, q.lanes, sign, bad);
    const __m512i value = _mm512_mask_sub_epi64(m, _mm512_test_epi64_mask(sign, sign), _mm512_setzero_si512(), m);
    unsigned keep = q.real;
    if (bad != 0) [[unlikely]]
      for (int lane = 0; lane < 4; ++lane)
        if ((keep >> (2 * lane)) & 1u && (bad >> (16 * lane)) & 0xFFFFu) {
          keep &= ~(1u << (2 * lane));
          missed[n++] = q.field[lane];
        }
    const __m512i sum = _mm512_loadu_si512(totals);
    _mm512_storeu_si512(totals, _mm512_mask_add_epi64(sum, static_cast<__mmask8>(keep), sum, value));
    totals += 8;
  }
  return n;
}

#else

std::size_t RecordDigits::add(const char*, std::int64_t*, int*) const { return 0; }

#endif

}  // namespace dbf
