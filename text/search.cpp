#include "text/search.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace text {

namespace {

// Counts the line feeds of [from, to) one by one, for the pieces they end.
const char* count_pieces_portable(const char* from, const char* to, std::size_t piece_bytes,
                                  const char* line, std::int64_t& pieces) {
  while (const char* lf = find_unit(from, to, '\n')) {
    const std::size_t length = static_cast<std::size_t>(lf + 1 - line);
    pieces += 1 + static_cast<std::int64_t>(length > piece_bytes ? (length - 1) / piece_bytes : 0);
    line = from = lf + 1;
  }
  return line;
}

// The last unit in [from, to): the vector kernel's find_last (if any) over the whole vectors
// from the end, then one unit at a time over the rest.
template <class Unit, class FindLast>
const Unit* rfind_with(FindLast find_last, const Unit* from, const Unit* to, Unit unit) {
  if (find_last) {
    const Unit* rest = to;
    if (const Unit* hit = find_last(from, to, unit, rest)) return hit;
    to = rest;
  }
  while (to > from)
    if (*--to == unit) return to;
  return nullptr;
}

const char* rfind_unit_with(const kernel::Kernels* vector, const char* from, const char* to,
                            char unit) {
  return rfind_with(vector ? vector->find_last : nullptr, from, to, unit);
}

std::size_t count_line_feeds_portable(const char* p, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += p[i] == '\n' ? 1 : 0;
  return count;
}

// A rough rank of how common a byte is in log text, higher for more common: blanks,
// digits, lower-case letters and the bytes of Japanese text above all, then the upper-case
// letters of level names and the usual punctuation, then the rest.
constexpr unsigned char commonness(unsigned char b) {
  constexpr std::string_view usual_capitals = "EIATONSRCDGU";
  constexpr std::string_view usual_punctuation = "\r\n\t-:.=/[]()_,'\"";
  if (b == ' ' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || b >= 0x80) return 3;
  const char c = static_cast<char>(b);
  if (usual_capitals.find(c) != std::string_view::npos ||
      usual_punctuation.find(c) != std::string_view::npos)
    return 2;
  if (b >= 'A' && b <= 'Z') return 1;
  return 0;
}

constexpr std::array<unsigned char, 256> byte_ranks = [] {
  std::array<unsigned char, 256> ranks{};
  for (unsigned b = 0; b < 256; ++b) ranks[b] = commonness(static_cast<unsigned char>(b));
  return ranks;
}();

std::size_t rarest_index(std::span<const char> key) {
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (byte_ranks[static_cast<unsigned char>(key[i])] <
        byte_ranks[static_cast<unsigned char>(key[rarest])])
      rarest = i;
  return rarest;
}

// Tries the positions where the plan's rare byte matches, found with memchr. Where it may give
// up, it does when the candidates come thicker than one in 256 bytes, the rare byte being
// common in this text after all; from is then where the search is to go on. At the end of the
// range, from is to.
enum class Rare { may_give_up, to_the_end };

const char* find_rare(const char*& from, const char* to, const KeyPlan& plan, Rare how) {
  const std::span<const char> key = plan.key;
  const std::size_t k = key.size();
  const std::size_t rare = plan.rare;
  const char* const begin = from;
  std::size_t misses = 0;
  while (static_cast<std::size_t>(to - from) >= k) {
    const char* found = find_unit(from + rare, to - (k - 1 - rare), key[rare]);
    if (!found) break;
    const char* candidate = found - rare;
    if (std::memcmp(candidate, key.data(), k) == 0) return candidate;
    from = candidate + 1;
    if (how == Rare::may_give_up && ++misses > 16 &&
        static_cast<std::size_t>(from - begin) < misses * 256)
      return nullptr;
  }
  from = to;
  return nullptr;
}

// Candidates are the positions where both of the plan's pair of bytes match, a vector width
// at a time, so that one common byte alone does not stop the scan; only they are compared
// whole.
const char* find_pairs_with(const kernel::Kernels* vector, const char* from, const char* to,
                            const KeyPlan& plan) {
  if (vector) {
    const kernel::Pair pair{plan.key.data(), plan.key.size(), plan.pair_first, plan.pair_second};
    if (const char* hit = vector->find_pairs(from, to, pair)) return hit;
  }
  return find_rare(from, to, plan, Rare::to_the_end);
}

// The file is walked in chunks of at most half a piece: when a chunk and the one before it
// both hold a line feed, every line that ends in the chunk is one piece, and only the line
// feeds need counting. A line is measured only after a chunk without a line feed.
const char* count_pieces_with(const kernel::Kernels* vector, const char* from, const char* to,
                              std::size_t piece_bytes, std::int64_t& pieces) {
  auto count_line_feeds = [vector](const char* p, std::size_t size) {
    return vector ? vector->count_line_feeds(p, size) : count_line_feeds_portable(p, size);
  };
  const std::size_t chunk = std::min<std::size_t>((piece_bytes + 1) / 2 / 64 * 64, 2048);
  const char* line = from;         // the start of the current piece run, unless ended_in is set
  const char* ended_in = nullptr;  // the last chunk, if it held a line feed
  const char* p = from;
  for (; chunk > 0 && static_cast<std::size_t>(to - p) >= chunk; p += chunk) {
    const std::size_t feeds = count_line_feeds(p, chunk);
    if (feeds == 0) {
      if (ended_in) line = rfind_unit_with(vector, ended_in, ended_in + chunk, '\n') + 1;
      ended_in = nullptr;
      continue;
    }
    if (!ended_in) {
      const std::size_t length = static_cast<std::size_t>(find_unit(p, p + chunk, '\n') + 1 - line);
      if (length > piece_bytes) pieces += static_cast<std::int64_t>((length - 1) / piece_bytes);
    }
    pieces += static_cast<std::int64_t>(feeds);
    ended_in = p;
  }
  if (ended_in) line = rfind_unit_with(vector, ended_in, ended_in + chunk, '\n') + 1;
  line = count_pieces_portable(p, to, piece_bytes, line, pieces);
  const std::size_t whole = static_cast<std::size_t>(to - line) / piece_bytes;
  pieces += static_cast<std::int64_t>(whole);
  return line + whole * piece_bytes;
}

// The vector kernel counts at most 255 vectors at a time (a lane's byte counter would wrap
// past that); the bytes after the last whole vector are counted one by one.
std::size_t count_line_feeds_with(const kernel::Kernels* vector, const char* from, const char* to) {
  std::size_t count = 0;
  if (vector) {
    const std::size_t most = 255 * vector->width;
    while (static_cast<std::size_t>(to - from) >= vector->width) {
      const std::size_t whole = static_cast<std::size_t>(to - from) / vector->width * vector->width;
      const std::size_t chunk = std::min(whole, most);
      count += vector->count_line_feeds(from, chunk);
      from += chunk;
    }
  }
  return count + count_line_feeds_portable(from, static_cast<std::size_t>(to - from));
}

const char* find_bytes_with(const kernel::Kernels* vector, const char* from, const char* to,
                            const KeyPlan& plan) {
  const std::span<const char> key = plan.key;
  if (key.empty()) return from;
  if (to - from < static_cast<std::ptrdiff_t>(key.size())) return nullptr;
  if (key.size() == 1) return find_unit(from, to, key[0]);
  if (!plan.vector_at_once)
    if (const char* hit = find_rare(from, to, plan, Rare::may_give_up)) return hit;
  return find_pairs_with(vector, from, to, plan);
}

// Whether byte i of key is rarer than byte j: fewer in the sample, then lower in rank.
bool rarer(std::span<const char> key, const std::array<std::size_t, 256>& counts, std::size_t i,
           std::size_t j) {
  const auto a = static_cast<unsigned char>(key[i]);
  const auto b = static_cast<unsigned char>(key[j]);
  return counts[a] != counts[b] ? counts[a] < counts[b] : byte_ranks[a] < byte_ranks[b];
}

const char* find_byte_with(const kernel::Kernels* vector, const char* from, const char* to,
                           char unit) {
  if (vector) {
    const char* rest = from;
    if (const char* hit = vector->find_first(from, to, unit, rest)) return hit;
    // Fewer bytes than a vector are left, searched one by one rather than with a call.
    for (; rest < to; ++rest)
      if (*rest == unit) return rest;
    return nullptr;
  }
  return static_cast<const char*>(std::memchr(from, unit, static_cast<std::size_t>(to - from)));
}

const char16_t* find_unit16_with(const kernel::Kernels* vector, const char16_t* from,
                                 const char16_t* to, char16_t unit) {
  if (vector) {
    const char16_t* rest = from;
    if (const char16_t* hit = vector->find_unit16(from, to, unit, rest)) return hit;
    from = rest;
  }
  for (; from < to; ++from)
    if (*from == unit) return from;
  return nullptr;
}

const char16_t* rfind_unit16_with(const kernel::Kernels* vector, const char16_t* from,
                                  const char16_t* to, char16_t unit) {
  return rfind_with(vector ? vector->find_last16 : nullptr, from, to, unit);
}

const char* find_high_with(const kernel::Kernels* vector, const char* from, const char* to) {
  if (vector) {
    const char* rest = from;
    if (const char* hit = vector->find_high(from, to, rest)) return hit;
    from = rest;
  } else {
    // Eight words at a time while none has a high bit; the byte is found in the eight that
    // hold one.
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (; to - from >= 64; from += 64) {
      std::uint64_t words[8];
      std::memcpy(words, from, sizeof words);
      std::uint64_t any = 0;
      for (const std::uint64_t word : words) any |= word;
      if (any & high_bits) break;
    }
  }
  for (; from < to; ++from)
    if (static_cast<unsigned char>(*from) >= 0x80) return from;
  return nullptr;
}

// The fastest kernel, looked up once rather than at every search.
const kernel::Kernels* const fastest = kernel::kernels_of(best_kernel());

}  // namespace

KeyPlan plan_key(std::span<const char> key, std::span<const char> sample) {
  // Without a sample: the rarest byte by rank, and the first and last bytes for the pair.
  KeyPlan plan{key, rarest_index(key), 0, key.empty() ? 0 : key.size() - 1, false};
  if (key.size() < 2 || sample.empty()) return plan;
  std::array<std::size_t, 256> counts{};
  for (const char c : sample) ++counts[static_cast<unsigned char>(c)];
  std::size_t first = 0;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (rarer(key, counts, i, first)) first = i;
  std::size_t second = first == 0 ? 1 : 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (i != first && rarer(key, counts, i, second)) second = i;
  plan.rare = first;
  plan.pair_first = std::min(first, second);
  plan.pair_second = std::max(first, second);
  plan.vector_at_once = counts[static_cast<unsigned char>(key[first])] * 256 > sample.size();
  return plan;
}

const char* find_bytes(const char* from, const char* to, const KeyPlan& plan) {
  return find_bytes_with(fastest, from, to, plan);
}

const char* find_bytes(const char* from, const char* to, const KeyPlan& plan, Kernel kind) {
  return find_bytes_with(kernel::kernels_of(kind), from, to, plan);
}

const char* find_pairs(const char* from, const char* to, const KeyPlan& plan) {
  return find_pairs_with(fastest, from, to, plan);
}

const char* find_pairs(const char* from, const char* to, const KeyPlan& plan, Kernel kind) {
  return find_pairs_with(kernel::kernels_of(kind), from, to, plan);
}

const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces) {
  return count_pieces_with(fastest, from, to, piece_bytes, pieces);
}

const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces, Kernel kind) {
  return count_pieces_with(kernel::kernels_of(kind), from, to, piece_bytes, pieces);
}

std::size_t count_line_feeds(const char* from, const char* to) {
  return count_line_feeds_with(fastest, from, to);
}

std::size_t count_line_feeds(const char* from, const char* to, Kernel kind) {
  return count_line_feeds_with(kernel::kernels_of(kind), from, to);
}

std::size_t count_line_feeds(const char16_t* from, const char16_t* to) {
  std::size_t count = 0;
  for (; from < to; ++from) count += *from == u'\n' ? 1 : 0;
  return count;
}

namespace {

void copy_run_with(const kernel::Kernels* vector, char* out, const char* in, std::size_t size) {
  if (vector) return vector->copy_run(out, in, size);
  if (size > 0) std::memcpy(out, in, size);
}

}  // namespace

#if defined(TEXT_OWN_BYTE_ROUTINES)
const char* find_unit(const char* from, const char* to, char unit) {
  return find_byte_with(fastest, from, to, unit);
}

void copy_run(char* out, const char* in, std::size_t size) {
  copy_run_with(fastest, out, in, size);
}
#endif

void copy_run(char* out, const char* in, std::size_t size, Kernel kind) {
  copy_run_with(kernel::kernels_of(kind), out, in, size);
}

const char* find_unit(const char* from, const char* to, char unit, Kernel kind) {
  return find_byte_with(kernel::kernels_of(kind), from, to, unit);
}

const char* find_high_byte(const char* from, const char* to) {
  return find_high_with(fastest, from, to);
}

const char* find_high_byte(const char* from, const char* to, Kernel kind) {
  return find_high_with(kernel::kernels_of(kind), from, to);
}

const char* rfind_unit(const char* from, const char* to, char unit) {
  return rfind_unit_with(fastest, from, to, unit);
}

const char* rfind_unit(const char* from, const char* to, char unit, Kernel kind) {
  return rfind_unit_with(kernel::kernels_of(kind), from, to, unit);
}

const char16_t* find_unit(const char16_t* from, const char16_t* to, char16_t unit) {
  return find_unit16_with(fastest, from, to, unit);
}

const char16_t* find_unit(const char16_t* from, const char16_t* to, char16_t unit, Kernel kind) {
  return find_unit16_with(kernel::kernels_of(kind), from, to, unit);
}

const char16_t* rfind_unit(const char16_t* from, const char16_t* to, char16_t unit) {
  return rfind_unit16_with(fastest, from, to, unit);
}

const char16_t* rfind_unit(const char16_t* from, const char16_t* to, char16_t unit, Kernel kind) {
  return rfind_unit16_with(kernel::kernels_of(kind), from, to, unit);
}

const char16_t* find_key(const char16_t* from, const char16_t* to, const KeyPlan& plan) {
  const char* base = reinterpret_cast<const char*>(from);
  const char* end = reinterpret_cast<const char*>(to);
  for (const char* hit = find_bytes(base, end, plan); hit; hit = find_bytes(hit + 1, end, plan)) {
    const std::size_t offset = static_cast<std::size_t>(hit - base);
    if (offset % 2 == 0) return from + offset / 2;
  }
  return nullptr;
}

}  // namespace text
