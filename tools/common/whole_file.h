// Reading a whole file into memory, for every content tool that reads the
// show's data files, scores or pictures' bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads the regular file at `path` into `bytes`. On failure returns false
// with "<path>: cannot read: <cause>" in error.
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
