#pragma once

// Whole files read and written by tests, byte for byte (no line-end
// translation on Windows).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::testing {

// The bytes of the file at path; "" when it cannot be opened.
std::string ReadFileBytes(const std::filesystem::path& path);

// Makes the file at path hold exactly bytes, creating its parent directories;
// a failure fails the running test.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The names in the directory at dir, sorted; "." and ".." left out.
std::vector<std::string> Entries(const std::filesystem::path& dir);

// The bytes of a file of the source tree, by its path relative to the root;
// "" when it cannot be opened.
std::string ReadSourceFile(const std::string& relative);

#ifndef _WIN32
// A shell script at path with the given body, its mode set to mode.
void WriteScript(const std::filesystem::path& path, const std::string& body, unsigned mode = 0755);
#endif

}  // namespace tallowmere::testing
