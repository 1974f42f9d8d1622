/*
 * Appends to an open line's held bytes, growing the malloc'd buffer, or fails and leaves it
 * unchanged.
 */
#include "linesift/open_line.h"

namespace linesift {

bool hold(HeldBytes& held, const char* data, std::size_t size) {
  if (size > held.capacity - held.size) {
    if (size > SIZE_MAX / 2 - held.size) return false;
    const std::size_t capacity = std::max<std::size_t>({64 * 1024, 2 * held.capacity, held.size + size});
    char* grown = static_cast<char*>(std::realloc(held.bytes.get(), capacity));
    if (!grown) return false;
    // realloc has already freed or kept the old block, so it is released here rather than freed
    // again by reset.
    held.bytes.release();
    held.bytes.reset(grown);
    held.capacity = capacity;
  }
  std::memcpy(held.bytes.get() + held.size, data, size);
  held.size += size;
  return true;
}

}  // namespace linesift
