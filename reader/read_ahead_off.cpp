// Systems where the programs read on one thread: reading ahead never starts.
#include "reader/read_ahead.h"

namespace reader {

ReadAhead* start_read_ahead(os::File*, std::uint64_t, std::size_t, std::size_t, BlockStep,
                            std::size_t) {
  return nullptr;
}

bool take_block(ReadAhead*, std::span<const char>, AheadBlock&, std::uint64_t&) {
  return false;
}

void stop_read_ahead(ReadAhead*) {}

}  // namespace reader
