// Preloaded into kelmo by one end-to-end test: refuses the tagline list,
// the program's only no-throw allocation of a single object of that size, so
// that the real binary shows its "not enough memory" screen. Every other
// allocation goes on to the ordinary operator new, which keeps new and delete
// paired.
#include <cstddef>
#include <new>

#include "browser/tagline_list.h"

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == sizeof(TaglineList)) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
