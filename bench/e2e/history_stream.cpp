#include "e2e/history_stream.h"

#include <array>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "gen/random.h"

namespace tallowmere::bench::e2e {

namespace {

constexpr std::array<std::string_view, 3> kOffsets = {"+0100", "+0000", "-0500"};
constexpr std::array<std::string_view, 3> kOther = {"README.md", "docs/changes.md", "src/include/common.h"};

class Writer {
 public:
  Writer(const HistoryOptions& o, History& h) : o_(o), h_(h), rng_{o.seed} {}

  void run() {
    const std::size_t total = o_.commits == 0 ? 1 : o_.commits;
    initialImport();
    while (h_.commits < total) {
      const bool room = total - h_.commits >= 4;
      if (room && h_.commits % o_.mergeEvery == 0) {
        topicRound();
      } else {
        mainCommit();
      }
    }
  }

 private:
  std::string content(std::string_view path) {
    return fmt::format("      * {} revision {}\n      * maintained by the order entry team\n", path, h_.commits);
  }

  // Opens a commit on `ref`; the clock advances evenly from the first to the
  // last date over all commits.
  void header(std::string_view ref, std::string_view message) {
    const std::size_t total = o_.commits == 0 ? 1 : o_.commits;
    const std::int64_t at =
        o_.firstEpoch + (o_.lastEpoch - o_.firstEpoch) * static_cast<std::int64_t>(h_.commits) /
                            static_cast<std::int64_t>(total);
    const std::size_t who = rng_.below(100);
    std::string author;
    if (who < 15) {
      author = "Joe Developer <Joe@Example.com>";
    } else if (who < 25) {
      author = "Ann Approver <ann@example.com>";
    } else {
      const std::size_t n = who % 30;
      author = fmt::format("Developer {} <dev{}@example.com>", n, n);
    }
    const std::string_view offset = kOffsets[h_.commits % kOffsets.size()];
    ++h_.commits;
    fmt::format_to(std::back_inserter(h_.stream),
                   "commit {}\nmark :{}\nauthor {} {} {}\ncommitter {} {} {}\ndata {}\n{}\n", ref, h_.commits,
                   author, at, offset, author, at, offset, message.size(), message);
  }

  void modify(std::string_view path, std::string_view data) {
    fmt::format_to(std::back_inserter(h_.stream), "M 100644 inline {}\ndata {}\n{}\n", path, data.size(), data);
  }

  void initialImport() {
    header("refs/heads/main", "Initial import of the application sources");
    for (std::size_t i = 0; i < o_.sources.size(); ++i) {
      if (i % 50 == 49) continue;  // objects without any source in the clone
      modify(o_.sources[i], content(o_.sources[i]));
    }
    for (std::string_view other : kOther) modify(other, content(other));
    main_ = h_.commits;
  }

  const std::string& anySource() { return o_.sources[rng_.below(o_.sources.size())]; }

  void mainCommit() {
    header("refs/heads/main", fmt::format("Change {}", h_.commits + 1));
    if (!o_.sources.empty()) {
      const std::size_t files = 1 + rng_.below(3);
      for (std::size_t f = 0; f < files; ++f) {
        const std::string& path = anySource();
        modify(path, content(path));
      }
      if (h_.commits % 200 == 0) h_.stream += "D " + anySource() + "\n";
    }
    if (h_.commits % 10 == 0) {
      const std::string_view other = kOther[rng_.below(kOther.size())];
      modify(other, content(other));
    }
    main_ = h_.commits;
  }

  // Two or three commits on a topic branch from the tip of main, merged back
  // with the topic's contents; every second merge also resolves a conflict.
  void topicRound() {
    std::map<std::string, std::string> latest;
    std::size_t topic = 0;
    const std::size_t commits = 2 + rng_.below(2);
    for (std::size_t c = 0; c < commits; ++c) {
      header("refs/heads/topic", fmt::format("Topic change {}", h_.commits + 1));
      if (c == 0) fmt::format_to(std::back_inserter(h_.stream), "from :{}\n", main_);
      const std::size_t files = 1 + rng_.below(2);
      for (std::size_t f = 0; f < files && !o_.sources.empty(); ++f) {
        const std::string& path = anySource();
        latest[path] = content(path);
        modify(path, latest[path]);
      }
      topic = h_.commits;
    }
    ++h_.merges;
    header("refs/heads/main", fmt::format("Merge branch 'topic' ({})", h_.merges));
    fmt::format_to(std::back_inserter(h_.stream), "from :{}\nmerge :{}\n", main_, topic);
    bool resolve = h_.merges % 2 == 0;
    for (const auto& [path, data] : latest) {
      modify(path, resolve ? data + "      * conflict resolved in the merge\n" : data);
      resolve = false;
    }
    main_ = h_.commits;
  }

  const HistoryOptions& o_;
  History& h_;
  Random rng_;
  std::size_t main_ = 0;
};

}  // namespace

History HistoryStream(const HistoryOptions& options) {
  History h;
  Writer(options, h).run();
  return h;
}

}  // namespace tallowmere::bench::e2e
