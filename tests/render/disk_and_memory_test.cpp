// The same Generate into a directory on disk and into memory.
#include "render/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "base/digest.h"
#include "generated.h"
#include "render/out_file.h"
#include "render/memory_output.h"
#include "render/output_directory.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/temp_dir.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

namespace fs = std::filesystem;

const cctz::time_zone kUtc = cctz::utc_time_zone();
const std::map<std::string, std::string> kMeta = {{"release", "7.5"}, {"system_name", "PROD1"}};
const InputDigests kInputs = {std::string(64, 'a'), std::string(64, 'c')};
constexpr const char* kVersion = "0123456789abcdef0123456789abcdef01234567";

const audit::Commit& commit() {
  static const audit::Commit c = [] {
    audit::Commit x;
    x.Hash = std::string(40, 'f');
    return x;
  }();
  return c;
}

// A report of `findings` findings and `changes` changes in two applications,
// with values that need escaping and quoting on the way.
audit::Report reportOf(std::size_t findings, std::size_t changes) {
  audit::Report r;
  r.Coverage.Window = {base::Instant(1740787200, 0, kUtc), base::Instant(1740873600, 0, kUtc)};
  r.Coverage.ObservedAt = base::Instant(1740873700, 0, kUtc);
  r.Verdict = "Coverage incomplete: \"gaps\" & <more>";
  r.GitEnabled = true;
  // The events and the changes the findings name live as long as the test.
  static std::deque<audit::AuditEvent> events;
  static std::deque<audit::EventResult> named;
  for (std::size_t i = 0; i < findings; ++i) {
    const audit::AuditEvent& e = events.emplace_back(audit::AuditEvent{
        .Timestamp = base::Instant(1740790000 + static_cast<std::int64_t>(i), 0, kUtc),
        .Sequence = std::to_string(i),
        .Profile = "DEVJOE",
        .Object = {"PRODLIB", "PGM" + std::to_string(i % 97), "*PGM"},
        .ReceiverLibrary = "AUDLIB",
        .ReceiverName = "AUDRCV0001"});
    const audit::EventResult& change =
        named.emplace_back(audit::EventResult{&e, i % 5 == 0 ? "=Joe, \"the\" Developer" : "Joe", &commit()});
    r.Findings.push_back({i % 3 == 0 ? "developer_change" : "restore_outside_service", audit::Severity::High,
                          i % 3 == 0 ? audit::kRaisedDeveloper : audit::kRaisedRestore, &change});
  }
  for (std::size_t a = 0; a < 2; ++a) {
    audit::Section s{"App " + std::to_string(a), {}};
    for (std::size_t i = a; i < changes; i += 2) {
      const audit::AuditEvent& e = events.emplace_back(audit::AuditEvent{
          .Type = "ZC",
          .Timestamp = base::Instant(1740790000 + static_cast<std::int64_t>(i), 0, kUtc),
          .Sequence = std::to_string(i),
          .Profile = "DEVJOE",
          .Object = {"PRODLIB", "PGM" + std::to_string(i % 97), "*PGM"}});
      s.Events.push_back({&e, "Joe & Ann", i % 4 == 0 ? nullptr : &commit()});
    }
    r.EventCount += static_cast<std::int64_t>(s.Events.size());
    r.Sections.push_back(std::move(s));
  }
  return r;
}

class DiskAndMemoryTest : public ::testing::Test {
 protected:
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  testing::TempDir scratch_;
  const fs::path& root_ = scratch_.path();
};

// Made into the staging directory a piece at a time, on three threads, the
// files are byte for byte those made in memory on one, and the manifest's
// digests are those of the files as written.
TEST_F(DiskAndMemoryTest, WritesTheFilesGenerateMakesInMemory) {
  struct Case {
    const char* name;
    std::size_t findings;
    std::size_t changes;
  };
  for (const Case c : {Case{"small, one thread", 3, 5}, Case{"large, three threads", 10000, 30000}}) {
    const audit::Report r = reportOf(c.findings, c.changes);
    const std::string target = at(std::string("out-") + (c.changes > 100 ? "large" : "small"));
    OutputDirectory directory(target);
    const auto published = Generate(kMeta, kInputs, kVersion, r, std::string(40, 'e'), directory);
    ASSERT_TRUE(published.ok()) << c.name << ": " << published.error();
    const testing::Generated inMemory = testing::GenerateInMemory(
        r, {.metadata = kMeta,
            .version = kVersion,
            .inputs = kInputs,
            .gitHead = std::string(40, 'e'),
            .plan = {.bytesToHashBeside = SIZE_MAX, .findingsForASecondThread = SIZE_MAX, .rowsForASecondThread = SIZE_MAX}});
    ASSERT_TRUE(inMemory.status.ok()) << c.name;
    const auto* files = &inMemory.files;

    EXPECT_EQ(testing::Entries(target), testing::kFourOutputs) << c.name;
    for (const auto& [name, bytes] : *files) {
      const std::string written = testing::ReadFileBytes(fs::path(target) / name);
      EXPECT_EQ(written.size(), bytes.size()) << c.name << " " << name;
      EXPECT_TRUE(written == bytes) << c.name << " " << name;
      if (name != "manifest.json") {
        EXPECT_NE(files->at("manifest.json").find(base::digest(written)), std::string::npos) << c.name << " " << name;
      }
    }
    if (c.changes > 100) {
      EXPECT_GT(files->at("report.html").size(), 4 * OutFile::kPieceBytes);
      EXPECT_GT(files->at("findings.csv").size(), OutFile::kPieceBytes);
    }
  }
  EXPECT_EQ(testing::Entries(root_), (std::vector<std::string>{"out-large", "out-small"}));
}

// The window's error comes before anything is made on disk, even where the
// publication would fail too; then the publication's.
TEST_F(DiskAndMemoryTest, WindowErrorFirstThenThePublicationsAndNothingLeftBehind) {
  audit::Report reversed = reportOf(1, 1);
  reversed.Coverage.Window.End = reversed.Coverage.Window.Start;

  auto publish = [&](const std::string& target, const audit::Report& r) {
    OutputDirectory directory(target);
    return Generate(kMeta, kInputs, kVersion, r, "", directory);
  };
  auto st = publish(at("a/b/out"), reversed);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "invalid report window");
  EXPECT_FALSE(fs::exists(root_ / "a"));

  fs::create_directory(root_ / "taken");
  st = publish(at("taken"), reversed);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "invalid report window");

  st = publish(at("taken"), reportOf(1, 1));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "output path exists: " + at("taken") + "; choose a new --out directory");
  EXPECT_EQ(testing::Entries(root_), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(root_ / "taken"));
}

// Keeps the files in memory, but fails the page's write numbered failAt
// (from 0) and every one after it.
class FailingPage final : public OutputSink {
 public:
  explicit FailingPage(std::size_t failAt) : failAt_(failAt) {}
  base::Status Open(std::span<const Output> files) override { return memory_.Open(files); }
  base::Status Append(Output file, std::string_view bytes) override {
    if (file == Output::ReportHtml && pageWrites_++ >= failAt_) return base::Fail("disk full");
    return memory_.Append(file, bytes);
  }
  base::Status Close(Output file) override { return memory_.Close(file); }
  base::Status Publish() override { return memory_.Publish(); }

 private:
  MemoryOutput memory_;
  const std::size_t failAt_;
  std::size_t pageWrites_ = 0;
};

// A write of the page that fails partway is the error Generate returns, on
// one thread as on two, whichever thread writes at the time; nothing waits for
// ever on it.
TEST(Generate, APageWriteThatFailsPartwayIsTheError) {
  const audit::Report r = reportOf(3000, 12000);
  base::RunPlan oneThread{.bytesToHashBeside = SIZE_MAX, .findingsForASecondThread = SIZE_MAX,
                          .rowsForASecondThread = SIZE_MAX};
  base::RunPlan pieces{.bytesToHashBeside = 0, .findingsForASecondThread = 0, .rowsForASecondThread = 0};
  pieces.pagePieceBytes = 64 << 10;
  for (const base::RunPlan& plan : {oneThread, pieces, base::RunPlan{.rowsForASecondThread = 0}}) {
    for (const std::size_t failAt : {0, 2}) {
      FailingPage sink(failAt);
      const auto st = Generate(kMeta, kInputs, kVersion, r, "", sink, plan);
      ASSERT_FALSE(st.ok()) << "write " << failAt;
      EXPECT_EQ(st.error(), "disk full") << "write " << failAt;
    }
  }
}

}  // namespace
}  // namespace tallowmere::render
