#pragma once

#include <array>
#include <string_view>

// SHA-256 from the platform's own cryptography: OpenSSL's libcrypto on POSIX,
// the system's CNG (bcrypt.dll) on Windows, which ships with every Windows
// and so keeps the program a single file.
namespace tallowmere::base::os {

using Sha256Sum = std::array<unsigned char, 32>;

// The digest of bytes. Hashing memory only fails when the system cannot
// allocate or its provider is missing; an evidence hash that silently went
// wrong would be worse than stopping, so such a failure aborts.
Sha256Sum Sha256(std::string_view bytes);

}  // namespace tallowmere::base::os
