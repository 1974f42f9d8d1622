// Processor families without vector kernels here: every search is the portable one.
#include "text/kernels.h"

namespace text {

namespace kernel {

const Kernels* kernels_of(Kernel) {
  return nullptr;
}

}  // namespace kernel

Kernel best_kernel() {
  return Kernel::portable;
}

}  // namespace text
