// Which encoding a line of byte text is written in, where a file may hold lines of more than
// one: UTF-8 where the line is valid UTF-8, else a legacy encoding. Japanese has two legacy
// encodings (code page 932 and EUC-JP) whose valid texts overlap; a line valid in only one of
// them is read in that one.
#pragma once

#include <cstddef>

#include "text/kernels.h"

namespace text {

// The end of the longest prefix of [from, to) that is whole, well-formed UTF-8 sequences
// (text::reads_as_utf8's rule): to where all of it is, else the first byte of the first
// sequence that is malformed or cut short by to. ASCII is passed over eight bytes at a time,
// and where the processor has the vector check, whole sequences 64 bytes at a time.
const char* utf8_valid_end(const char* from, const char* to);
// The same with the kernels of kind (the plain check alone where they have no UTF-8 check).
const char* utf8_valid_end(const char* from, const char* to, Kernel kind);

inline bool is_utf8(const char* from, const char* to) {
  return utf8_valid_end(from, to) == to;
}

// The start of the first line in [from, to) (from a line start; the line that to cuts counts
// as it is) that may be text of EUC-JP: one that holds a byte above 0x7F and none of those
// EUC-JP never holds (80-8D, 90-A0, FF). nullptr where there is none. Lines of code page 932
// and of UTF-8 Japanese mostly hold such a byte, and so never change which of the two legacy
// encodings a line valid in both is read in while code page 932 is the one. 64 bytes at a
// time where the processor has vector kernels.
const char* find_euc_jp_line(const char* from, const char* to);
const char* find_euc_jp_line(const char* from, const char* to, Kernel kind);

// Whether [from, to) is text of code page 932: 00-7F and A1-DF alone, 81-9F and E0-FC each
// with a byte of 40-7E or 80-FC after it.
bool is_cp932(const char* from, const char* to);
// Whether [from, to) is text of EUC-JP: 00-7F alone, A1-FE with a byte of A1-FE after it,
// 8E with one of A1-DF, 8F with two of A1-FE.
bool is_euc_jp(const char* from, const char* to);

}  // namespace text
