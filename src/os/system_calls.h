// The few system calls that every file operation makes, wrapped once: an
// interrupted call is made again, a short transfer goes on where it stopped,
// and a name holding a NUL byte never reaches the kernel.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// open(2) with O_CLOEXEC and O_NOCTTY added. A name with a NUL byte would be
// cut short by the kernel and open another file: it is "not found" (ENOENT).
int OpenPath(const std::string& path, int flags, mode_t mode = 0);

// Writes all of `data` at the file position; false with errno set otherwise.
bool WriteAll(int fd, std::string_view data);
// Writes all of `data` at `offset`; false with errno set otherwise.
bool WriteAllAt(int fd, std::string_view data, std::int64_t offset);

// Reads up to `count` bytes at `offset` into `got`; fewer only at the end of
// the file. False with errno set when a read fails.
bool ReadFully(int fd, char* into, std::size_t count, std::int64_t offset, std::size_t& got);

bool TruncateFile(int fd, std::int64_t size);
