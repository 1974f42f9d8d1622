// x86: SSE2 always, AVX2 where the processor has it.
#include "text/kernels.h"

namespace text {

namespace kernel {

extern const Kernels sse2;
extern const Kernels avx2;

namespace {

bool has_avx2() {
  __builtin_cpu_init();  // this may run before main, before the processor model is read
  return __builtin_cpu_supports("avx2");
}

}  // namespace

const Kernels* kernels_of(Kernel kind) {
  static const bool avx2_runs = has_avx2();
  if (kind == Kernel::sse2) return &sse2;
  if (kind == Kernel::avx2 && avx2_runs) return &avx2;
  return nullptr;
}

}  // namespace kernel

Kernel best_kernel() {
  return kernel::kernels_of(Kernel::avx2) ? Kernel::avx2 : Kernel::sse2;
}

}  // namespace text
