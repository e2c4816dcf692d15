#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tallowmere::cli {

// From this size on, the input files are hashed on a second thread while the
// extract is parsed. Below it they are hashed on the run's own thread when
// the manifest needs them: a thread would cost about what it saves.
inline constexpr std::size_t kBytesForASecondThread = std::size_t{1} << 20;

// The heap a run reserves before it reads an extract of extractBytes
// (base::os::ReserveHeap): about four and a half times the extract is held at
// the peak (the records, the report and the output files), with room to spare
// and a floor for the configuration and the history.
std::size_t HeapForExtract(std::uint64_t extractBytes);

// The whole program: takes the arguments after the program name and the two
// output streams, and returns the exit status (0 or 2).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tallowmere::cli
