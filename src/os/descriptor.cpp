#include "os/descriptor.h"

#include <unistd.h>

#include <cerrno>

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Reset(other.fd_);
    other.fd_ = -1;
  }
  return *this;
}

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) {
    const int saved = errno;
    close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

int Descriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool Descriptor::Close() {
  if (fd_ < 0) return true;
  const int closing = fd_;
  fd_ = -1;
  // On Linux the descriptor is gone even when close is interrupted, and an
  // interruption says nothing about the data.
  return close(closing) == 0 || errno == EINTR;
}
