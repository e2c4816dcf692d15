#include "base/os/windows/system.h"
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

#include "base/os/sha256.h"

namespace tallowmere::base::os {

namespace {

// The provider is opened once and kept for the life of the process.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
    return h;
  }();
  return handle;
}

}  // namespace

struct Sha256Stream::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider(), &state_->hash, nullptr, 0, nullptr, 0, 0))) std::abort();
}

Sha256Stream::~Sha256Stream() {
  if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
}

void Sha256Stream::Add(std::string_view bytes) {
  // BCryptHashData takes at most 4 GiB minus one at a time.
  while (!bytes.empty()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1U << 30));
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, data, chunk, 0))) std::abort();
    bytes.remove_prefix(chunk);
  }
}

Sha256Sum Sha256Stream::Finish() {
  Sha256Sum md{};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, md.data(), static_cast<ULONG>(md.size()), 0))) std::abort();
  return md;
}

}  // namespace tallowmere::base::os
