// Which vector kernels the search may use. Each kind is one instantiation of the kernels in
// vector_kernels.h; the portable kind has none and searches with memchr and plain loops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text {

enum class Kernel { portable, sse2, avx2 };

// The fastest kind this processor runs.
Kernel best_kernel();

namespace kernel {

// A keyword of two bytes or more and the two of its bytes that the vector search matches
// first, at offsets first < second.
struct Pair {
  const char* key;
  std::size_t size;
  std::size_t first;
  std::size_t second;
};

struct Kernels {
  std::size_t width;
  const char* (*find_pairs)(const char*& from, const char* to, const Pair& pair);
  std::size_t (*count_line_feeds)(const char* p, std::size_t size);
  // The first byte in [from, to), or nullptr; a range shorter than a vector is not searched,
  // rest set to its start (to where it was searched).
  const char* (*find_first)(const char* from, const char* to, char byte, const char*& rest);
  // The last byte in [from, to), or nullptr with rest set to the end of the bytes before the
  // first whole vector from the end, which are not searched.
  const char* (*find_last)(const char* from, const char* to, char byte, const char*& rest);
  // The same for 16-bit units: the first (find_unit16, which leaves only a range shorter
  // than a vector, as find_first does) or last (find_last16) unit in [from, to), or nullptr
  // with rest set to the end of the units not searched, at the end (first) or the start
  // (last) of the range, fewer than a vector's worth.
  const char16_t* (*find_unit16)(const char16_t* from, const char16_t* to, char16_t unit,
                                 const char16_t*& rest);
  const char16_t* (*find_last16)(const char16_t* from, const char16_t* to, char16_t unit,
                                 const char16_t*& rest);
  // The text-stream rules a vector at a time (vector_kernels.h): a CR before an LF dropped in
  // place, and a CR put in front of every LF into out. Both leave the bytes from done on to
  // the caller.
  std::size_t (*drop_cr_before_lf)(char* data, std::size_t size, std::size_t& done);
  std::size_t (*add_cr_before_lf)(const char* in, std::size_t size, char* out, std::size_t& done,
                                  bool bare_only, bool after_cr);
  // size bytes from in to out, apart from each other, a vector at a time.
  void (*copy_run)(char* out, const char* in, std::size_t size);
  // The first byte above 0x7F in [from, to), or nullptr, leaving a range as find_first does.
  const char* (*find_high)(const char* from, const char* to, const char*& rest);
  // The end of a prefix of [from, to) that is whole, well-formed UTF-8 sequences, from a
  // character start: the start of the first 64 bytes that show a fault, or the end of the
  // last whole 64, less a sequence that runs on past it. nullptr in kinds that have none
  // (SSE2 lacks the byte shuffle that the check looks its tables up with).
  const char* (*utf8_whole_prefix)(const char* from, const char* to);
  // The start of the first line that may be EUC-JP (line_encoding.h) among those that end in
  // the whole 64 bytes from from, or nullptr with rest set to the start of the line that runs
  // on past them.
  const char* (*find_euc_jp_line)(const char* from, const char* to, const char*& rest);
  // The checksum's four lanes (checksum.h) given blocks times 32 bytes from data: each
  // 8-byte word added to its lane's sum, and that sum to the lane's sum of sums, in order.
  void (*add_lane_words)(std::uint64_t sums[4], std::uint64_t sums_of_sums[4], const char* data,
                         std::size_t blocks);
};

// The kernels of a kind, or nullptr for the portable kind, for a kind not built for this
// processor family, and for one that this processor lacks.
const Kernels* kernels_of(Kernel kind);

}  // namespace kernel

}  // namespace text
