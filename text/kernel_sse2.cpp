// The vector kernels for SSE2, which every x86-64 processor has.
#include <emmintrin.h>

#include "text/kernels.h"
#include "text/vector_kernels.h"

namespace text::kernel {

namespace {

// The same operations on 16-byte vectors, built from SSE2 alone.
struct Sse2 {
  using Vec = __m128i;
  static constexpr std::size_t width = 16;
  static Vec splat(char c) { return _mm_set1_epi8(c); }
  // static_cast<short> keeps the unit's 16 bits, so 0xFFFE becomes -2 with the same bits.
  static Vec splat16(char16_t u) { return _mm_set1_epi16(static_cast<short>(u)); }
  static Vec load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vec equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
  static Vec equal16(Vec a, Vec b) { return _mm_cmpeq_epi16(a, b); }
  static Vec both(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static Vec either(Vec a, Vec b) { return _mm_or_si128(a, b); }
  // Reads only each byte's top bit, which suffices for the 0x00 or 0xFF bytes the comparisons
  // give.
  static bool none(Vec a) { return _mm_movemask_epi8(a) == 0; }
  // 16 bits, one per byte; the int is never negative, so the cast changes nothing.
  static std::uint64_t mask(Vec a) { return static_cast<std::uint32_t>(_mm_movemask_epi8(a)); }
  static Vec at_most(Vec a, Vec b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
  static Vec minus(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
  static Vec add64(Vec a, Vec b) { return _mm_add_epi64(a, b); }
  static Vec less_signed(Vec a, Vec b) { return _mm_cmpgt_epi8(b, a); }
  static Vec but_not(Vec a, Vec b) { return _mm_andnot_si128(b, a); }
  static Vec zero() { return _mm_setzero_si128(); }
  static void store(char* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // SSE2 has no blend, so a is masked in, b masked out and the two joined; unlike the AVX2 blend,
  // every bit of mask counts, which agrees with it on 0x00 or 0xFF bytes.
  static Vec pick(Vec mask, Vec a, Vec b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
  }
  // Loads 16 bytes from 32 - n: the first n set for n up to 16, all 16 set for n from 16 to 32.
  static Vec below(std::size_t n) { return load(prefix_bytes + 32 - n); }
  // A byte shift of the whole register: each byte i takes byte i + 1 and byte 15 becomes zero,
  // with no lanes to cross.
  static Vec shift_down(Vec v) { return _mm_srli_si128(v, 1); }
  // 32 bytes set, then 32 clear: below(n) loads the 16 from 32 - n.
  alignas(64) static constexpr char prefix_bytes[64] = {
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static std::size_t byte_sum(Vec a) {
    // Two groups of 8 bytes, each summed into 64 bits of at most 2040, so the low 32 bits that
    // cvtsi128_si32 reads hold the whole sum.
    const __m128i sums = _mm_sad_epu8(a, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
};

// Each wrapper fixes a shared template to Sse2 and is reached only through the sse2 table.
const char* find_pairs_sse2(const char*& from, const char* to, const Pair& pair) {
  return find_pairs<Sse2>(from, to, pair);
}

std::size_t count_line_feeds_sse2(const char* p, std::size_t size) {
  return count_line_feeds<Sse2>(p, size);
}

const char* find_last_sse2(const char* from, const char* to, char byte, const char*& rest) {
  return find_last<Sse2>(from, to, byte, rest);
}

const char* find_first_sse2(const char* from, const char* to, char byte, const char*& rest) {
  return find_first<Sse2>(from, to, byte, rest);
}

std::size_t drop_cr_before_lf_sse2(char* data, std::size_t size, std::size_t& done) {
  return drop_cr_before_lf<Sse2>(data, size, done);
}

std::size_t add_cr_before_lf_sse2(const char* in, std::size_t size, char* out, std::size_t& done,
                                bool bare_only, bool after_cr) {
  return add_cr_before_lf<Sse2>(in, size, out, done, bare_only, after_cr);
}

void copy_run_sse2(char* out, const char* in, std::size_t size) {
  copy_run<Sse2>(out, in, size);
}

const char* find_high_sse2(const char* from, const char* to, const char*& rest) {
  return find_high<Sse2>(from, to, rest);
}

const char16_t* find_unit16_sse2(const char16_t* from, const char16_t* to, char16_t unit,
                              const char16_t*& rest) {
  return find_unit16<Sse2>(from, to, unit, rest);
}

const char16_t* find_last16_sse2(const char16_t* from, const char16_t* to, char16_t unit,
                              const char16_t*& rest) {
  return find_last16<Sse2>(from, to, unit, rest);
}

const char* find_euc_jp_line_sse2(const char* from, const char* to, const char*& rest) {
  return find_euc_jp_line<Sse2>(from, to, rest);
}

void add_lane_words_sse2(std::uint64_t sums[4], std::uint64_t sums_of_sums[4], const char* data,
                         std::size_t blocks) {
  add_lane_words<Sse2>(sums, sums_of_sums, data, blocks);
}

}  // namespace

// extern makes the const table visible to other files; a namespace-scope const has internal
// linkage without it.
extern const Kernels sse2;
// The slot where AVX2 puts utf8_whole_prefix_avx2 holds nullptr here, so a caller must check that
// slot for null.
const Kernels sse2 = {Sse2::width,           find_pairs_sse2,      count_line_feeds_sse2,
                      find_first_sse2,       find_last_sse2,       find_unit16_sse2,
                      find_last16_sse2,      drop_cr_before_lf_sse2, add_cr_before_lf_sse2,
                      copy_run_sse2, find_high_sse2, nullptr, find_euc_jp_line_sse2,
                      add_lane_words_sse2};

}  // namespace text::kernel
