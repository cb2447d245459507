#include "platform/dbf/record_numbers.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#if defined(__x86_64__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some vectors from an undefined value, which
// -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace dbf {

namespace {

std::atomic<bool> vectorsAllowed{true};

bool processorHasVectors() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return has;
#else
  return false;
#endif
}

// A field a lane can read: at most 16 bytes, at most 15 digits (a point, or
// fewer than 16 bytes), decimals inside the width.
bool laneFits(const RecordNumbers::Field& f) {
  return f.len <= 16 && f.dec >= 0 && f.dec < f.len && !(f.len == 16 && f.dec == 0);
}

}  // namespace

void RecordNumbers::allowVectors(bool allow) { vectorsAllowed.store(allow); }

bool RecordNumbers::vectorsUsed() { return vectorsAllowed.load() && processorHasVectors(); }

void RecordNumbers::describe(const std::vector<Field>& fields, int slots, int recordLength) {
  enabled_ = false;
  ++gen_;
  slotPlace_.assign(static_cast<std::size_t>(std::max(slots, 0)), -1);
  placeGroup_.clear();
  values_.clear();
  groups_.clear();
  quads_.clear();
  singles_.clear();
  groupGen_.clear();
  askedGen_.clear();
  if (!vectorsUsed()) return;

  std::vector<Field> list;
  for (const Field& f : fields)
    if (f.slot >= 0 && f.slot < slots && f.offset >= 0 && f.len >= 1 && f.offset + f.len <= recordLength)
      list.push_back(f);
  std::sort(list.begin(), list.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });

  auto newPlace = [&](int group) {
    placeGroup_.push_back(group);
    return static_cast<int>(placeGroup_.size()) - 1;
  };
  for (std::size_t first = 0; first < list.size(); first += kGroupSize) {
    const std::size_t end = std::min(list.size(), first + kGroupSize);
    const int g = static_cast<int>(groups_.size());
    Group group;
    group.firstQuad = quads_.size();
    group.firstSingle = singles_.size();
    std::vector<const Field*> lanes;
    for (std::size_t i = first; i < end; ++i) {
      const Field& f = list[i];
      if (laneFits(f)) {
        lanes.push_back(&f);
      } else {
        const int place = newPlace(g);
        slotPlace_[static_cast<std::size_t>(f.slot)] = place;
        singles_.push_back({place, f.offset, FixedNumber(f.len, f.dec)});
      }
    }
    // Quads of up to four fields that lie within 64 bytes (in offset order).
    for (std::size_t i = 0; i < lanes.size();) {
      std::size_t count = 1;
      while (count < 4 && i + count < lanes.size() &&
             lanes[i + count]->offset + lanes[i + count]->len - lanes[i]->offset <= 64)
        ++count;
      Quad q{};
      q.load = lanes[i]->offset;
      for (int lane = 0; lane < 4; ++lane) {
        // Lanes past the quad's fields read the last one again into a place
        // nobody asks for.
        const std::size_t at = i + std::min(static_cast<std::size_t>(lane), count - 1);
        const Field& f = *lanes[at];
        const int place = newPlace(g);
        if (lane == 0) q.place = place;
        if (static_cast<std::size_t>(lane) < count) slotPlace_[static_cast<std::size_t>(f.slot)] = place;
        const int start = f.offset - q.load;  // where the text starts in the 64 bytes
        const int blanks = 16 - f.len;        // lane bytes in front of the text
        const int pointAt = f.dec > 0 ? 15 - f.dec : -1;
        for (int b = 0; b < 16; ++b) {
          const int k = 16 * lane + b;
          if (b >= blanks) {
            q.perm[k] = static_cast<unsigned char>(start + b - blanks);
            q.textMask |= std::uint64_t(1) << k;
          }
          // The digits in front of the point move up one byte over it.
          q.drop[k] = pointAt < 0 || b > pointAt ? static_cast<unsigned char>(b)
                      : b == 0                   ? 0x80
                                                 : static_cast<unsigned char>(b - 1);
        }
        for (int b = start; b < start + f.len; ++b) q.loadMask |= std::uint64_t(1) << b;
        if (pointAt >= 0) q.pointAt |= std::uint64_t(1) << (16 * lane + pointAt);
        q.scale[2 * lane] = q.scale[2 * lane + 1] = detail::kPow10[f.dec];
        q.offset[lane] = f.offset;
        q.len[lane] = f.len;
      }
      quads_.push_back(q);
      i += count;
    }
    group.quads = quads_.size() - group.firstQuad;
    group.singles = singles_.size() - group.firstSingle;
    groups_.push_back(group);
  }
  values_.assign(placeGroup_.size(), 0.0);
  groupGen_.assign(groups_.size(), 0);
  askedGen_.assign(groups_.size(), 0);
  enabled_ = !groups_.empty();
}

#if defined(__x86_64__)
#define DBF_VECTOR_TARGET gnu::target("avx512f,avx512bw,avx512dq,avx512vbmi,bmi,bmi2")

namespace {

// The numbers of up to four fields, one per 16-byte lane (the byte shuffles
// and multiply-adds work lane by lane): each lane's integer of digits with
// its sign, as a double in the lane's first quadword, not yet divided by
// 10^decimals. bad gets a bit for each byte that breaks the engine's form.
[[DBF_VECTOR_TARGET, gnu::always_inline]] inline __m512d signedDigits(const char* window, std::uint64_t loadMask,
                                                                      std::uint64_t textMask, const unsigned char* perm,
                                                                      const unsigned char* drop, std::uint64_t pointAt,
                                                                      std::uint64_t& bad) {
  constexpr std::uint64_t kLaneFirst = 0x0001000100010001ull;
  constexpr std::uint64_t kLaneLast = 0x8000800080008000ull;
  const __m512i blank = _mm512_set1_epi8(' ');
  // Only the bytes the fields use are read, so nothing past the record is
  // touched; the permute puts each text right-aligned in its lane.
  const __m512i raw = _mm512_maskz_loadu_epi8(loadMask, window);
  const __m512i v = _mm512_mask_permutexvar_epi8(blank, textMask, _mm512_load_si512(perm), raw);
  const __m512i d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
  // Blanks only in front, a '-' only right after them and right before a
  // digit or the point, no other byte, and the point at its place (and
  // nowhere else).
  const __mmask64 kBlank = _mm512_cmpeq_epi8_mask(v, blank);
  const __mmask64 kMinus = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('-'));
  const __mmask64 kDigit = _mm512_cmple_epu8_mask(d, _mm512_set1_epi8(9));
  const __mmask64 kPoint = _mm512_mask_cmpeq_epi8_mask(pointAt, v, _mm512_set1_epi8('.'));
  // The checks run on general registers: the empty asm keeps the compiler
  // from doing parts of them on mask registers and moving the masks back and
  // forth, which costs more than the checks.
  std::uint64_t isMinus = kMinus, isPoint = kPoint;
  std::uint64_t blankOrMinus = _kor_mask64(kBlank, kMinus), digitOrPoint = _kor_mask64(kDigit, kPoint);
  asm("" : "+r"(isMinus), "+r"(isPoint), "+r"(blankOrMinus), "+r"(digitOrPoint));
  bad = ~(blankOrMinus | digitOrPoint) | (isPoint ^ pointAt) | (blankOrMinus & ~((blankOrMinus << 1) | kLaneFirst)) |
        (isMinus & ~((digitOrPoint >> 1) & ~kLaneLast));
  // The digits without the point, byte 0 the highest, combined in pairs,
  // fours and eights into the integer they spell (at most 15 digits, so the
  // conversion to double is exact).
  __m512i digits = _mm512_maskz_mov_epi8(kDigit, d);
  digits = _mm512_shuffle_epi8(digits, _mm512_load_si512(drop));
  const __m512i twos = _mm512_maddubs_epi16(digits, _mm512_set1_epi16(0x010A));  // bytes 10, 1
  const __m512i fours = _mm512_madd_epi16(twos, _mm512_set1_epi32((1 << 16) | 100));
  const __m512i eights = _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32((1 << 16) | 10000));
  const __m512i m =
      _mm512_add_epi64(_mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)), _mm512_srli_epi64(eights, 32));
  // A '-' in the lane sets the sign bit, also of a zero: -m / 10^decimals is
  // exactly -(m / 10^decimals), and "-0.00" reads -0 as leadingNumber reads it.
  __m512i sign = _mm512_sad_epu8(_mm512_maskz_mov_epi8(kMinus, _mm512_set1_epi8(static_cast<char>(0x80))),
                                 _mm512_setzero_si512());
  sign = _mm512_or_si512(sign, _mm512_shuffle_epi32(sign, _MM_PERM_BADC));
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(_mm512_cvtepu64_pd(m)), _mm512_slli_epi64(sign, 56)));
}

}  // namespace

// Two quads share one division: their lanes' first quadwords are gathered
// into one vector of eight.
[[DBF_VECTOR_TARGET]] void RecordNumbers::readQuads(const Quad* quads, std::size_t n, const char* record) {
  const __m512i firsts = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  auto repair = [&](const Quad& q, std::uint64_t bad) {
    for (int lane = 0; lane < 4; ++lane)
      if ((bad >> (16 * lane)) & 0xFFFFu)
        values_[static_cast<std::size_t>(q.place + lane)] =
            leadingNumberOutOfLine(std::string_view(record + q.offset[lane], static_cast<std::size_t>(q.len[lane])));
  };
  std::size_t i = 0;
  for (; i + 1 < n; i += 2) {
    const Quad& a = quads[i];
    const Quad& b = quads[i + 1];
    std::uint64_t badA, badB;
    const __m512d wholeA = signedDigits(record + a.load, a.loadMask, a.textMask, a.perm, a.drop, a.pointAt, badA);
    const __m512d wholeB = signedDigits(record + b.load, b.loadMask, b.textMask, b.perm, b.drop, b.pointAt, badB);
    const __m512d wholes = _mm512_permutex2var_pd(wholeA, firsts, wholeB);
    const __m512d scales = _mm512_permutex2var_pd(_mm512_load_pd(a.scale), firsts, _mm512_load_pd(b.scale));
    const __m512d values = _mm512_div_pd(wholes, scales);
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
    const __m512d whole = signedDigits(record + a.load, a.loadMask, a.textMask, a.perm, a.drop, a.pointAt, bad);
    const __m512d values = _mm512_div_pd(_mm512_permutexvar_pd(firsts, whole), _mm512_permutexvar_pd(firsts, _mm512_load_pd(a.scale)));
    _mm256_storeu_pd(values_.data() + a.place, _mm512_castpd512_pd256(values));
    if (bad != 0) [[unlikely]]
      repair(a, bad);
  }
}
#undef DBF_VECTOR_TARGET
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
  groupGen_[g] = gen_;
}

bool RecordNumbers::read(int group, const char* record) {
  if (source_) record = source_;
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
  if (askedGen_[g] != gen_) {
    askedGen_[g] = gen_;
    ++groupsUsed_;
    return false;
  }
  readGroup(g, record);
  return true;
}

}  // namespace dbf

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
