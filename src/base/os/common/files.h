#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/os/fs.h"
#include "base/result.h"

// What the POSIX and Windows file calls share: the form of their errors.
// files.cpp also holds the calls of fs.h written once, over the platform's
// FileReader and the file calls below (ReadFile, LoadFile, FileBytes,
// NewFile). Internal to base/os.
namespace tallowmere::base::os::common {

// "<op> <path>: <reason>", the form of every file-system error; the platform
// supplies the reason in its own words (lower case, no full stop).
Error PathError(std::string_view op, std::string_view path, std::string_view reason);

// The calls NewFile is written over, which each platform's fs.cpp supplies,
// on its descriptor or handle as an integer; kNoFile is none. Errors name the
// path, as fs.h's do.
inline constexpr std::intptr_t kNoFile = -1;
// Creates the file new, as NewFile::Create.
Result<std::intptr_t> CreateNewFile(const std::string& path, unsigned mode);
// One write of bytes (at most kFilePieceBytes); how many of them it took.
Result<std::size_t> WriteOnce(std::intptr_t file, std::string_view bytes, const std::string& path);
// Closes the file; also how the interrupt clean-up closes a listed file.
Status CloseFile(std::intptr_t file, const std::string& path);

}  // namespace tallowmere::base::os::common
