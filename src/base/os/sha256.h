#pragma once

#include <array>
#include <memory>
#include <string_view>

// SHA-256 from the platform's own cryptography: OpenSSL's libcrypto on POSIX,
// the system's CNG (bcrypt.dll) on Windows, which ships with every Windows
// and so keeps the program a single file.
//
// Hashing memory only fails when the system cannot allocate or its provider
// is missing; an evidence hash that silently went wrong would be worse than
// stopping, so such a failure aborts.
namespace tallowmere::base::os {

using Sha256Sum = std::array<unsigned char, 32>;

// The digest of bytes handed over a piece at a time, for outputs hashed as
// they are written and never held whole. One thread uses an object at a time.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void Add(std::string_view bytes);
  // The digest of everything added; call once, and add nothing after it.
  Sha256Sum Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of bytes.
inline Sha256Sum Sha256(std::string_view bytes) {
  Sha256Stream s;
  s.Add(bytes);
  return s.Finish();
}

}  // namespace tallowmere::base::os
