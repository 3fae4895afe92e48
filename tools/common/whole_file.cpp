// Whole-file reads through stdio: one open, one size, one read.
#include "tools/common/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  auto fail = [&](const std::string& cause) {
    error = path.string() + ": cannot read: " + cause;
    bytes.clear();
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail(std::strerror(errno));
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    const int cause = errno;
    std::fclose(file);
    return fail(cause != 0 && !S_ISDIR(status.st_mode) ? std::strerror(cause) : "not a regular file");
  }
  // Read in chunks rather than trusting the size: the file may change.
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return fail("read error");
  return true;
}
