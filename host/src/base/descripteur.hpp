#pragma once

#include <unistd.h>

#include <utility>

namespace orvel::fichiers {

// A file descriptor closed on every path; `fermer` closes it now, so that a failing close is
// seen (0, or -1 with errno set).
class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int fd() const { return fd_; }
  int fermer() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace orvel::fichiers
