#pragma once

#include <string>

#include "base/result.h"

// File-system calls. Every operating-system call of the program lives in
// base/os, with one implementation per platform written to the same contract.
namespace tallowmere::base::os {

// Reads a whole file. The error names the path and the system's reason, as in
// "open <path>: no such file or directory".
Result<std::string> ReadFile(const std::string& path);

}  // namespace tallowmere::base::os
