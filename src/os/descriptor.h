// The one owner of an open file descriptor. Dropped, it closes without a
// word and leaves errno alone, so a failure being reported keeps its cause;
// a close that ends a write is asked for with Close(), which says once
// whether the data got there.
#pragma once

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes the descriptor held (without reporting) and holds `fd` instead.
  void Reset(int fd = -1);
  // Hands the descriptor to a new owner (a FILE stream): it is no longer closed here.
  int Release();
  // Closes after writing: false with errno set when the close reports a
  // failure of the data. True when nothing is open; a second call is that.
  bool Close();

 private:
  int fd_ = -1;
};
