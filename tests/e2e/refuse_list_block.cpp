// Preloaded into kelmo by one end-to-end test: refuses the tagline list's
// block, the program's only no-throw allocation of that size, so that the
// real binary shows its "not enough memory" screen. Every other allocation
// goes on to the ordinary operator new, which keeps new and delete paired.
#include <cstddef>
#include <new>

namespace {
constexpr std::size_t kTaglineListBytes = 920 * 282;  // 920 slots of 70 characters of up to 4 bytes
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == kTaglineListBytes) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
