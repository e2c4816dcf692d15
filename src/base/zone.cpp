#include "base/zone.h"

#include <cctz/zone_info_source.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/zoneinfo_data.h"

namespace tallowmere::base {

namespace {

const zoneinfo::Entry* findEntry(std::string_view name) {
  const auto all = zoneinfo::entries();
  auto it = std::lower_bound(all.begin(), all.end(), name,
                             [](const zoneinfo::Entry& e, std::string_view n) { return std::string_view(e.name) < n; });
  if (it == all.end() || std::string_view(it->name) != name) return nullptr;
  return &*it;
}

class EmbeddedSource final : public cctz::ZoneInfoSource {
 public:
  EmbeddedSource(const unsigned char* data, std::size_t size) : data_(data), left_(size) {}
  std::size_t Read(void* ptr, std::size_t size) override {
    size = std::min(size, left_);
    std::memcpy(ptr, data_, size);
    data_ += size;
    left_ -= size;
    return size;
  }
  int Skip(std::size_t offset) override {
    if (offset > left_) return -1;
    data_ += offset;
    left_ -= offset;
    return 0;
  }

 private:
  const unsigned char* data_;
  std::size_t left_;
};

// Replaces cctz's default source, which reads the host's files (and TZ for
// "localtime"): only embedded data is ever served.
std::unique_ptr<cctz::ZoneInfoSource> embeddedFactory(
    const std::string& name, const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>&) {
  const zoneinfo::Entry* e = findEntry(name);
  if (e == nullptr) return nullptr;
  return std::make_unique<EmbeddedSource>(zoneinfo::blob() + e->offset, e->size);
}

}  // namespace

Result<cctz::time_zone> LoadZone(std::string_view name) {
  static std::once_flag installed;
  std::call_once(installed, [] { cctz_extension::zone_info_source_factory = embeddedFactory; });
  if (name == "UTC") return cctz::utc_time_zone();
  // The name must be an embedded zone: this also shuts out cctz's own
  // spellings such as "Fixed/UTC+01:00:00" and "libc:localtime".
  cctz::time_zone tz;
  if (findEntry(name) == nullptr || !cctz::load_time_zone(std::string(name), &tz)) {
    return Fail("unknown time zone " + std::string(name));
  }
  return tz;
}

}  // namespace tallowmere::base
