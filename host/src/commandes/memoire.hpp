#pragma once

#include <malloc.h>

namespace orvel {

// A save or a read of the vault handles texts of ten megabytes or more, several times a minute.
// Mapped afresh each time, their pages are faulted in again on every call, which costs more than
// the work on them; kept in the heap, they are reused. Up to 64 MiB of freed memory stays.
inline void garderGrandsTamponsEnTas() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace orvel
