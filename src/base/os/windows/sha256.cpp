#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

#include "base/os/sha256.h"

namespace tallowmere::base::os {

Sha256Sum Sha256(std::string_view bytes) {
  // The provider is opened once and kept for the life of the process.
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
    return h;
  }();
  Sha256Sum md{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) std::abort();
  // BCryptHashData takes at most 4 GiB minus one at a time.
  while (!bytes.empty()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1U << 30));
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    if (!BCRYPT_SUCCESS(BCryptHashData(hash, data, chunk, 0))) std::abort();
    bytes.remove_prefix(chunk);
  }
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash, md.data(), static_cast<ULONG>(md.size()), 0))) std::abort();
  BCryptDestroyHash(hash);
  return md;
}

}  // namespace tallowmere::base::os
