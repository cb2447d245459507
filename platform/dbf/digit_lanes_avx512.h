#pragma once
// The vector step of the digit lanes (see digit_lanes.h), for the readers'
// own sources only: include it where the functions that call it carry
// [[DBF_VECTOR_TARGET]].
#include "platform/dbf/digit_lanes.h"

#if defined(__x86_64__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some vectors from an undefined value, which
// -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define DBF_VECTOR_TARGET gnu::target("avx512f,avx512bw,avx512dq,avx512vbmi,bmi,bmi2")

namespace dbf::lanes {

// The digits of up to four fields, one per 16-byte lane (the byte shuffles
// and multiply-adds work lane by lane): each lane's integer of digits
// (unsigned, at most 15 digits) in both its quadwords, and in `sign` a
// nonzero value in both quadwords of each lane whose text has a '-'. bad
// gets a bit for each byte that breaks the engine's form (blanks, an
// optional '-', the digits with the point at its place): only a lane
// without such a bit holds its text's value.
[[DBF_VECTOR_TARGET, gnu::always_inline]] inline __m512i digits(const char* record, const DigitQuad& q, __m512i& sign,
                                                                std::uint64_t& bad) {
  constexpr std::uint64_t kLaneFirst = 0x0001000100010001ull;
  constexpr std::uint64_t kLaneLast = 0x8000800080008000ull;
  const __m512i blank = _mm512_set1_epi8(' ');
  const __m512i raw = _mm512_maskz_loadu_epi8(q.loadMask, record + q.load);
  const __m512i v = _mm512_mask_permutexvar_epi8(blank, q.textMask, _mm512_load_si512(q.perm), raw);
  const __m512i d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
  // Blanks only in front, a '-' only right after them and right before a
  // digit or the point, no other byte, and the point at its place (and
  // nowhere else).
  const __mmask64 kBlank = _mm512_cmpeq_epi8_mask(v, blank);
  const __mmask64 kMinus = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('-'));
  const __mmask64 kDigit = _mm512_cmple_epu8_mask(d, _mm512_set1_epi8(9));
  const __mmask64 kPoint = _mm512_mask_cmpeq_epi8_mask(q.pointAt, v, _mm512_set1_epi8('.'));
  // The checks run on general registers: the empty asm keeps the compiler
  // from doing parts of them on mask registers and moving the masks back and
  // forth, which costs more than the checks.
  std::uint64_t isMinus = kMinus, isPoint = kPoint;
  std::uint64_t blankOrMinus = _kor_mask64(kBlank, kMinus), digitOrPoint = _kor_mask64(kDigit, kPoint);
  asm("" : "+r"(isMinus), "+r"(isPoint), "+r"(blankOrMinus), "+r"(digitOrPoint));
  bad = ~(blankOrMinus | digitOrPoint) | (isPoint ^ q.pointAt) | (blankOrMinus & ~((blankOrMinus << 1) | kLaneFirst)) |
        (isMinus & ~((digitOrPoint >> 1) & ~kLaneLast));
  // The digits without the point, byte 0 the highest, combined in pairs,
  // fours and eights into the integer they spell.
  __m512i n = _mm512_maskz_mov_epi8(kDigit, d);
  n = _mm512_shuffle_epi8(n, _mm512_load_si512(q.drop));
  const __m512i twos = _mm512_maddubs_epi16(n, _mm512_set1_epi16(0x010A));  // bytes 10, 1
  const __m512i fours = _mm512_madd_epi16(twos, _mm512_set1_epi32((1 << 16) | 100));
  const __m512i eights = _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32((1 << 16) | 10000));
  // The '-' bytes summed per quadword (0x80 for one), then shared by both
  // quadwords of the lane.
  sign = _mm512_sad_epu8(_mm512_maskz_mov_epi8(kMinus, _mm512_set1_epi8(static_cast<char>(0x80))), _mm512_setzero_si512());
  sign = _mm512_or_si512(sign, _mm512_shuffle_epi32(sign, _MM_PERM_BADC));
  return _mm512_add_epi64(_mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)), _mm512_srli_epi64(eights, 32));
}

}  // namespace dbf::lanes

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
