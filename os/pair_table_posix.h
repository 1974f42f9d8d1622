// POSIX backend: the table of a character set of single bytes and pairs (text::PairTable)
// filled from what iconv decodes: every single byte when a converter opens, and the pairs of
// a lead byte when the text first holds it, so that a log that holds a few characters costs
// a few rows.
#pragma once

#include <iconv.h>

#include "text/pair_table.h"

namespace os {

// Fills what decode gives for each single byte, and marks every lead byte's pairs as not yet
// filled. False where a byte below 0x80 begins a longer character or one decodes to more
// than three bytes of UTF-8: the table does not serve that set.
bool fill_single_bytes(iconv_t decode, text::PairTable& table);

// Fills what decode gives for each pair of lead, a lead byte, and a byte after it. False where
// one of them begins a longer character or decodes to more than three bytes of UTF-8: the
// table does not serve that set.
bool fill_pair_row(iconv_t decode, text::PairTable& table, unsigned char lead);

}  // namespace os
