#include "base/os/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace tallowmere::base::os {

Sha256Sum Sha256(std::string_view bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  Sha256Sum md{};
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), md.data(), &len) != 1 ||
      len != md.size()) {
    std::abort();
  }
  return md;
}

}  // namespace tallowmere::base::os
