/*
 * Hashes a byte stream with SHA-256 in one OpenSSL context, set up on construction and fed by Add
 * in call order; a failing OpenSSL call aborts the process, so no caller sees a wrong sum.
 */
#include "base/os/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace tallowmere::base::os {

struct Sha256Stream::State {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Add(std::string_view bytes) {
  if (EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size()) != 1) std::abort();
}

// Call once, last: finalising ends the digest, and nothing here initialises the context again.
Sha256Sum Sha256Stream::Finish() {
  Sha256Sum md{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(state_->ctx.get(), md.data(), &len) != 1 || len != md.size()) std::abort();
  return md;
}

}  // namespace tallowmere::base::os
