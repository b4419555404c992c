#pragma once

#include <system_error>
#include <thread>

namespace orvel {

// Runs `aide` on a second thread while `ici` runs on this one; both are done on return, even when
// `ici` throws. One after the other when no thread can be had.
template <class Aide, class Ici>
void enParallele(Aide&& aide, Ici&& ici) {
  std::jthread fil;
  try {
    fil = std::jthread([&aide] { aide(); });
  } catch (const std::system_error&) {
    aide();
  }
  ici();
}

}  // namespace orvel
