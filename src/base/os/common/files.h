#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/os/fs.h"
#include "base/result.h"

// What the POSIX and Windows file calls share: the form of their errors and
// the loop that reads a whole file. files.cpp also holds the calls of fs.h
// written once, over the platform's FileReader and the file calls below
// (ReadFile, LoadFile, FileBytes, NewFile, WriteNewFile). Internal to
// base/os.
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

// Reads a whole file straight into out, a std::string or anything else with
// its data(), size() and resize() (which keeps the bytes before the new
// size). expected is the size the system reported (0 when unknown): one byte
// beyond it lets the read that finds the end land in place, so a file of that
// size is never copied or moved; a file that grew is read on, one that shrank
// ends where its bytes end. readSome(char* into, std::size_t most) reads at
// most `most` bytes and returns a Result<std::size_t> of how many, 0 at the
// end.
template <typename Out, typename ReadSome>
Status ReadWholeInto(Out& out, std::uint64_t expected, ReadSome&& readSome) {
  out.resize(expected > 0 ? static_cast<std::size_t>(expected) + 1 : kFilePieceBytes);
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() + kFilePieceBytes);  // the file grew, or its size was unknown
    Result<std::size_t> n = readSome(out.data() + done, std::min(out.size() - done, kFilePieceBytes));
    if (!n) return std::move(n).takeError();
    if (*n == 0) break;
    done += *n;
  }
  out.resize(done);
  return {};
}

}  // namespace tallowmere::base::os::common
