// What an output file hands its sink: whole pieces of one size, in order,
// hashed on the way, and nothing after the first failed write.
#include "render/out_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/digest.h"

namespace tallowmere::render {
namespace {

// Keeps every piece it is handed; fails the write numbered failAt (from 0).
class PieceSink : public OutputSink {
 public:
  explicit PieceSink(std::size_t failAt = static_cast<std::size_t>(-1)) : failAt_(failAt) {}
  base::Status Open(std::span<const Output>) override { return {}; }
  base::Status Append(Output, std::string_view bytes) override {
    pieces.emplace_back(bytes);
    if (pieces.size() - 1 == failAt_) return base::Fail("write failed");
    return {};
  }
  base::Status Close(Output) override { return {}; }
  base::Status Publish() override { return {}; }

  std::vector<std::string> pieces;

 private:
  const std::size_t failAt_;
};

constexpr std::size_t kPiece = OutFile::kPieceBytes;

struct Step {
  std::size_t bytes;
  bool inPlace;  // through AppendWith
};

// Small appends, one that crosses a piece's end, one that completes a piece
// and spans two more, one that fills a piece exactly, and a short tail.
const std::vector<Step> kSteps = {{100, false}, {kPiece - 50, true}, {3 * kPiece + 7, false},
                                  {kPiece - 57, false}, {10, true}};

// Appends the steps' bytes, each different from its neighbours; all of them.
std::string appendSteps(OutFile& file) {
  std::string all;
  for (const Step& s : kSteps) {
    std::string bytes;
    for (std::size_t i = 0; i < s.bytes; ++i) bytes += static_cast<char>('a' + (all.size() + i) % 23);
    all += bytes;
    if (s.inPlace) {
      file.AppendWith([&](std::string& out) { out += bytes; });
    } else {
      file.Append(bytes);
    }
  }
  return all;
}

TEST(OutFile, HandsOnWholePiecesInOrderAndHashesThem) {
  PieceSink sink;
  OutFile file(sink, Output::FindingsCsv);
  const std::string all = appendSteps(file);
  const auto digest = file.Finish();
  ASSERT_TRUE(digest.ok()) << digest.error();
  EXPECT_EQ(*digest, base::digest(all));
  std::string joined;
  for (std::size_t i = 0; i < sink.pieces.size(); ++i) {
    joined += sink.pieces[i];
    if (i + 1 < sink.pieces.size()) {
      EXPECT_EQ(sink.pieces[i].size(), kPiece) << "piece " << i;
    }
  }
  EXPECT_EQ(sink.pieces.back().size(), 10u);
  EXPECT_EQ(joined, all);
}

TEST(OutFile, KeepsTheFirstFailedWriteAndHandsOnNothingAfterIt) {
  PieceSink sink(1);
  OutFile file(sink, Output::FindingsCsv);
  appendSteps(file);
  const auto digest = file.Finish();
  ASSERT_FALSE(digest.ok());
  EXPECT_EQ(digest.error(), "write failed");
  EXPECT_EQ(sink.pieces.size(), 2u);
}

}  // namespace
}  // namespace tallowmere::render
