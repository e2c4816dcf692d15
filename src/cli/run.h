#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace tallowmere::cli {

// From this size on, the input files are hashed on a second thread while the
// extract is parsed. Below it they are hashed on the run's own thread when
// the manifest needs them: a thread would cost about what it saves.
inline constexpr std::size_t kBytesForASecondThread = std::size_t{1} << 20;

// The whole program: takes the arguments after the program name and the two
// output streams, and returns the exit status (0 or 2).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tallowmere::cli
