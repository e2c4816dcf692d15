#include "base/os/common/dirs.h"

#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include "base/os/common/files.h"
#include "base/os/fs.h"

namespace tallowmere::base::os {

namespace {

// maker is made at the first directory that is missing: where everything
// exists, the mode is never prepared.
Status makeAll(const std::string& path, unsigned mode, std::optional<common::DirMaker>& maker) {
  switch (common::LookUp(path, true)) {
    case common::Standing::kDirectory:
      return {};
    case common::Standing::kOther:
      return common::PathError("mkdir", path, common::NotADirectory());
    case common::Standing::kNothing:
      break;
  }
  if (const std::string parent = common::ParentDir(path); !parent.empty()) {
    if (auto made = makeAll(parent, mode, maker); !made) return made;
  }
  if (!maker) maker.emplace(mode);
  if (!maker->unprepared().empty()) return common::PathError("mkdir", path, maker->unprepared());
  const common::DirMade made = maker->Make(path);
  if (made.outcome == common::DirMade::kMade) return {};
  // Someone else may have made it meanwhile, or the path ends in "." or "..".
  if (common::LookUp(path, false) == common::Standing::kDirectory) return {};
  return common::PathError("mkdir", path, made.reason);
}

}  // namespace

Status MkdirAll(const std::string& path, unsigned mode) {
  std::optional<common::DirMaker> maker;
  return makeAll(path, mode, maker);
}

Result<std::string> MakeUniqueDir(const std::string& parent, const std::string& prefix, unsigned mode) {
  const common::DirMaker maker(mode);
  const std::string pattern = JoinPath(parent, prefix + "*");
  if (!maker.unprepared().empty()) return common::PathError("mkdir", pattern, maker.unprepared());
  std::random_device rd;
  std::uniform_int_distribution<std::uint32_t> draw;
  std::string taken;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string dir = JoinPath(parent, prefix + std::to_string(draw(rd)));
    common::DirMade made = maker.Make(dir);
    if (made.outcome == common::DirMade::kMade) return dir;
    if (made.outcome == common::DirMade::kFailed) return common::PathError("mkdir", dir, made.reason);
    taken = std::move(made.reason);
  }
  return common::PathError("mkdirtemp", pattern, taken);
}

}  // namespace tallowmere::base::os
