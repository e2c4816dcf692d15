#pragma once

// One text for what a parse gave, so that a table of cases compares a
// message and a success alike.
#include <string>

#include "base/result.h"

namespace tallowmere::testing {

// What ErrorText gives for a result that holds a value.
inline constexpr char kNoError[] = "<ok>";

// The error message of a failed result, or kNoError.
template <class T>
std::string ErrorText(const base::Result<T>& r) {
  return r.ok() ? std::string(kNoError) : r.error();
}

}  // namespace tallowmere::testing
