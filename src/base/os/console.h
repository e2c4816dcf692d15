#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's command line and console streams, in UTF-8 on every
// platform. Every operating-system call of the program lives in base/os.
namespace tallowmere::base::os {

// The program's arguments after its own name. On Windows they are read from
// the UTF-16 command line, since argv there is in the ANSI code page and
// loses every character that page cannot hold.
std::vector<std::string> Arguments(int argc, char** argv);

// Writes UTF-8 text whole to standard output or standard error. A Windows
// console gets it as UTF-16, so that every character shows whatever the
// console's code page; a pipe or a file gets the bytes as they are. Errors of
// the console are not reported: there is nowhere left to report them.
void WriteStdout(std::string_view text);
void WriteStderr(std::string_view text);

}  // namespace tallowmere::base::os
