// linesift: writes the lines of a file that contain a keyword, only the N-th of them, or
// (N = 0) the lines without it. Byte text is matched byte for byte, under a double-byte code
// page only at character starts; a file that starts with FF FE is read as UTF-16LE and
// answered in UTF-16LE behind FF FE.
#pragma once

#include "linesift/exit_status.h"
#include "linesift/output.h"
#include "reader/piece_reader.h"
#include "text/lead_bytes.h"

namespace linesift {

// The program: arguments as main has them, file read as options say. Under a double-byte code
// page (lead says which bytes lead a character) a keyword in byte text matches only where it
// begins a character, counted from the start of its line. The locale is the caller's: the
// one the process runs in.
int run(int argc, char** argv, const reader::Options& options, const text::LeadBytes& lead,
        Sink out, Sink err);
// The same with the system's code page (taken from the environment first), standard output
// and standard error.
int run(int argc, char** argv);

}  // namespace linesift
