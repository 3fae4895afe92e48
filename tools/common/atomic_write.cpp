// Write-then-rename through a uniquely named temporary file next to the
// target, so the rename stays on one file system and is atomic, and
// parallel writers (threads or processes) never share a temporary.
#include "tools/common/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  std::string temporary = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot create a temporary file next to " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const std::string& what, int cause) {
    error = what + ": " + std::strerror(cause);
    ::unlink(temporary.c_str());
    return false;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int cause = errno;
      ::close(fd);
      return fail("cannot write " + temporary, cause);
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; the result is an ordinary data file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool finished = ::fchmod(fd, 0644 & ~mask) == 0 && ::fsync(fd) == 0;
  int cause = errno;
  if (::close(fd) != 0 && finished) {
    finished = false;
    cause = errno;
  }
  if (!finished) return fail("cannot finish " + temporary, cause);
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
    return fail("cannot rename " + temporary + " to " + path.string(), errno);
  return true;
}
