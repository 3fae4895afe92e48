// Writing a finished file so that no reader ever sees half of it: every
// content tool that produces a file writes it through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// Writes bytes to path through a temporary file in the same folder and a
// rename; the temporary file is removed on failure. The result is an
// ordinary data file (mode 0644 less the umask). On failure returns false
// with a message naming the path and the cause.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string& error);
