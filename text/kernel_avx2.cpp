// The vector kernels for AVX2. This file alone is compiled for AVX2; they run only where the
// processor says it has it (kernel_x86.cpp).
#include <immintrin.h>

#include "text/kernels.h"
#include "text/vector_kernels.h"

namespace text::kernel {

namespace {

// The operations the templates of vector_kernels.h run on 32-byte vectors; the comparisons give
// each byte 0x00 or 0xFF.
struct Avx2 {
  using Vec = __m256i;
  static constexpr std::size_t width = 32;
  static Vec splat(char c) { return _mm256_set1_epi8(c); }
  static Vec splat16(char16_t u) { return _mm256_set1_epi16(static_cast<short>(u)); }
  static Vec load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Vec equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  static Vec equal16(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
  static Vec both(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec either(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  // testz of a with itself is 1 only when a has no bit set.
  static bool none(Vec a) { return _mm256_testz_si256(a, a) != 0; }
  // One bit per byte from its top bit; the int passes through uint32_t, so a set bit 31 stays out
  // of the upper 32 bits.
  static std::uint64_t mask(Vec a) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(a)); }
  // Unsigned a <= b per byte: min equals a just then, so 0x7F <= 0x80 is set and 0x80 <= 0x7F is
  // clear.
  static Vec at_most(Vec a, Vec b) { return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a); }
  static Vec minus(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
  static Vec add64(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
  // Signed a < b, by cmpgt with the operands swapped; bytes of 0x80 and up count as negative.
  static Vec less_signed(Vec a, Vec b) { return _mm256_cmpgt_epi8(b, a); }
  // a and not b; andnot inverts its first operand, so b goes first.
  static Vec but_not(Vec a, Vec b) { return _mm256_andnot_si256(b, a); }
  static Vec zero() { return _mm256_setzero_si256(); }
  static void store(char* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  // a where mask is set, else b; blendv reads only each mask byte's top bit.
  static Vec pick(Vec mask, Vec a, Vec b) { return _mm256_blendv_epi8(b, a, mask); }
  // The first n bytes set, the rest clear, for n from 0 to 32: n = 5 loads from 27, five set bytes
  // then clear ones.
  static Vec below(std::size_t n) { return load(prefix_bytes + 32 - n); }
  // Across the two 128-bit lanes: the high lane's first byte moves to the low lane's end.
  static Vec shift_down(Vec v) {
    // 0x81 moves the high lane down and clears the top one; alignr by one then gives each byte i
    // byte i + 1, and byte 31 zero.
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
  }
  // 32 bytes set, then 32 clear: below(n) loads the 32 from 32 - n.
  alignas(64) static constexpr char prefix_bytes[64] = {
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static std::size_t byte_sum(Vec a) {
    // sad against zero sums each 8-byte group into a 64-bit value of at most 2040; the four groups
    // are added.
    const __m256i sums = _mm256_sad_epu8(a, _mm256_setzero_si256());
    return static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                    _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
  }
};

// Each wrapper fixes a shared template to Avx2; in the unnamed namespace, it is reached only
// through the avx2 table.
const char* find_pairs_avx2(const char*& from, const char* to, const Pair& pair) {
  return find_pairs<Avx2>(from, to, pair);
}

std::size_t count_line_feeds_avx2(const char* p, std::size_t size) {
  return count_line_feeds<Avx2>(p, size);
}

const char* find_last_avx2(const char* from, const char* to, char byte, const char*& rest) {
  return find_last<Avx2>(from, to, byte, rest);
}

const char* find_first_avx2(const char* from, const char* to, char byte, const char*& rest) {
  return find_first<Avx2>(from, to, byte, rest);
}

std::size_t drop_cr_before_lf_avx2(char* data, std::size_t size, std::size_t& done) {
  return drop_cr_before_lf<Avx2>(data, size, done);
}

std::size_t add_cr_before_lf_avx2(const char* in, std::size_t size, char* out, std::size_t& done,
                                bool bare_only, bool after_cr) {
  return add_cr_before_lf<Avx2>(in, size, out, done, bare_only, after_cr);
}

void copy_run_avx2(char* out, const char* in, std::size_t size) {
  copy_run<Avx2>(out, in, size);
}

const char* find_high_avx2(const char* from, const char* to, const char*& rest) {
  return find_high<Avx2>(from, to, rest);
}

const char16_t* find_unit16_avx2(const char16_t* from, const char16_t* to, char16_t unit,
                              const char16_t*& rest) {
  return find_unit16<Avx2>(from, to, unit, rest);
}

const char16_t* find_last16_avx2(const char16_t* from, const char16_t* to, char16_t unit,
                              const char16_t*& rest) {
  return find_last16<Avx2>(from, to, unit, rest);
}

const char* find_euc_jp_line_avx2(const char* from, const char* to, const char*& rest) {
  return find_euc_jp_line<Avx2>(from, to, rest);
}

// sums and sums_of_sums hold four lanes each, as in Checksum.
void add_lane_words_avx2(std::uint64_t sums[4], std::uint64_t sums_of_sums[4], const char* data,
                         std::size_t blocks) {
  add_lane_words<Avx2>(sums, sums_of_sums, data, blocks);
}

}  // namespace

const char* utf8_whole_prefix_avx2(const char* from, const char* to);  // utf8_check_avx2.cpp

// extern gives the const table external linkage, which a namespace-scope const otherwise lacks, so
// other files can name it.
extern const Kernels avx2;
// Positional: the entries follow the order of Kernels's members, width first.
const Kernels avx2 = {Avx2::width,           find_pairs_avx2,      count_line_feeds_avx2,
                      find_first_avx2,       find_last_avx2,       find_unit16_avx2,
                      find_last16_avx2,      drop_cr_before_lf_avx2, add_cr_before_lf_avx2,
                      copy_run_avx2, find_high_avx2, utf8_whole_prefix_avx2,
                      find_euc_jp_line_avx2, add_lane_words_avx2};

}  // namespace text::kernel
