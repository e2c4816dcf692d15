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

// The width in columns of the terminal that standard error writes to (a
// console on Windows), or 0 when standard error is anything else: a pipe, a
// file, nothing. A terminal whose width cannot be read counts as 80.
unsigned StderrTerminalWidth();

// One line on that terminal, rewritten in place: ShowStatusLine writes a
// carriage return, the text and blanks over what is left of the line shown
// before; ClearStatusLine blanks the line shown, if any, and returns to its
// start. Only for a terminal (StderrTerminalWidth() > 0), with printable
// ASCII text shorter than its width, so that a byte is a column and the line
// never wraps. Safe from any thread; an interrupt's clean-up (interrupt.h)
// clears the line before it writes its own, and no line is shown after that.
void ShowStatusLine(std::string_view text);
void ClearStatusLine();

}  // namespace tallowmere::base::os
