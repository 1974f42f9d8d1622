// UTF-8 checked 64 bytes at a time with AVX2: each byte is looked up, by its high and low
// halves and the high half of the byte after it, in three tables of the faults a pair of bytes
// can show, and the bytes two and three before are checked for the continuation bytes that
// three- and four-byte sequences need. This file alone is compiled for AVX2; it runs only
// where the processor says it has it (kernel_x86.cpp). The plain check (line_encoding.cpp)
// stays the rule: this only tells how far it may skip.
#include <immintrin.h>

#include <cstdint>

#include "text/kernels.h"

namespace text::kernel {

namespace {

// Faults of a pair of bytes, one bit each: the tables give, for each half of a byte, the
// faults it may take part in; a fault is there where all three agree.
constexpr std::uint8_t too_short = 1 << 0;      // a lead byte, then no continuation byte
constexpr std::uint8_t too_long = 1 << 1;       // ASCII, then a continuation byte
constexpr std::uint8_t overlong_3 = 1 << 2;     // E0 80-9F
constexpr std::uint8_t too_large = 1 << 3;      // F4 90-BF, F5-FF 80-BF
constexpr std::uint8_t surrogate = 1 << 4;      // ED A0-BF
constexpr std::uint8_t overlong_2 = 1 << 5;     // C0-C1 80-BF
constexpr std::uint8_t too_large_1000 = 1 << 6; // F5-FF 80-8F
constexpr std::uint8_t overlong_4 = 1 << 6;     // F0 80-8F
constexpr std::uint8_t two_conts = 1 << 7;      // a continuation byte, then another
// The faults that the low half of a first byte does not decide.
constexpr std::uint8_t carry = too_short | too_long | two_conts;

__m256i table(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
              std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7,
              std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11,
              std::uint8_t b12, std::uint8_t b13, std::uint8_t b14, std::uint8_t b15) {
  return _mm256_setr_epi8(
      static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
      static_cast<char>(b4), static_cast<char>(b5), static_cast<char>(b6), static_cast<char>(b7),
      static_cast<char>(b8), static_cast<char>(b9), static_cast<char>(b10), static_cast<char>(b11),
      static_cast<char>(b12), static_cast<char>(b13), static_cast<char>(b14), static_cast<char>(b15),
      static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
      static_cast<char>(b4), static_cast<char>(b5), static_cast<char>(b6), static_cast<char>(b7),
      static_cast<char>(b8), static_cast<char>(b9), static_cast<char>(b10), static_cast<char>(b11),
      static_cast<char>(b12), static_cast<char>(b13), static_cast<char>(b14), static_cast<char>(b15));
}

struct Tables {
  __m256i first_high;  // by the high half of the first byte of a pair
  __m256i first_low;   // by its low half
  __m256i second_high; // by the high half of the second byte
};

Tables make_tables() {
  const std::uint8_t large = carry | too_large | too_large_1000;
  return {
      table(too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,
            two_conts, two_conts, two_conts, two_conts, too_short | overlong_2, too_short,
            too_short | overlong_3 | surrogate,
            too_short | too_large | too_large_1000 | overlong_4),
      table(carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry,
            carry | too_large, large, large, large, large, large, large, large, large,
            large | surrogate, large, large),
      table(too_short, too_short, too_short, too_short, too_short, too_short, too_short,
            too_short,
            too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,
            too_long | overlong_2 | two_conts | overlong_3 | too_large,
            too_long | overlong_2 | two_conts | surrogate | too_large,
            too_long | overlong_2 | two_conts | surrogate | too_large, too_short, too_short,
            too_short, too_short)};
}

// The bytes of input moved up by n, the last n of before coming in at the start.
template <int n>
__m256i before_by(__m256i input, __m256i before) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - n);
}

__m256i high_half(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The faults of the 32 bytes of input, before being the 32 before them: non-zero bytes where
// a sequence is malformed, ends too soon or runs on.
[[gnu::always_inline]] inline __m256i faults(const Tables& t, __m256i input, __m256i before) {
  const __m256i prev1 = before_by<1>(input, before);
  const __m256i pairs = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(t.first_high, high_half(prev1)),
                       _mm256_shuffle_epi8(t.first_low,
                                           _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
      _mm256_shuffle_epi8(t.second_high, high_half(input)));
  // A byte two after E0-FF or three after F0-FF must be a continuation byte: two_conts says
  // where one follows another, and the two must agree.
  const __m256i third = _mm256_subs_epu8(before_by<2>(input, before), _mm256_set1_epi8(0x60));
  const __m256i fourth =
      _mm256_subs_epu8(before_by<3>(input, before), _mm256_set1_epi8(0x70));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must_continue, pairs);
}

__m256i load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Whether a sequence begins in the last three bytes of v and runs on past them.
bool runs_on(__m256i v) {
  const __m256i last_leads = _mm256_setr_epi8(
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF), static_cast<char>(0xDF),
      static_cast<char>(0xBF));
  const __m256i past = _mm256_subs_epu8(v, last_leads);
  return !_mm256_testz_si256(past, past);
}

}  // namespace

// From the start of the first 64 bytes that show a fault (or the end of the last whole 64),
// back over a sequence that runs on past it: what comes before is whole sequences.
const char* utf8_whole_prefix_avx2(const char* from, const char* to) {
  static const Tables tables = make_tables();
  const char* at = from;
  __m256i before = _mm256_setzero_si256();
  while (to - at >= 64) {
    const __m256i a = load(at);
    const __m256i b = load(at + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0 && !runs_on(before)) {
      // ASCII after whole sequences: nothing to check.
      before = b;
      at += 64;
      continue;
    }
    const __m256i fault = _mm256_or_si256(faults(tables, a, before), faults(tables, b, a));
    if (!_mm256_testz_si256(fault, fault)) break;
    before = b;
    at += 64;
  }
  // A sequence that begins in the last three bytes before at may run on past it.
  const auto byte = [](const char* p) { return static_cast<unsigned char>(*p); };
  if (at - from >= 1 && byte(at - 1) >= 0xC0) return at - 1;
  if (at - from >= 2 && byte(at - 2) >= 0xE0) return at - 2;
  if (at - from >= 3 && byte(at - 3) >= 0xF0) return at - 3;
  return at;
}

}  // namespace text::kernel
