#include "render/evidence_comparison.h"

#include <algorithm>
#include <utility>

#include "render/out_file.h"

namespace tallowmere::render {

namespace {

// Evidence is read in the pieces OutFile hands over, at most, whatever
// arrives at once.
constexpr std::size_t kPieceBytes = OutFile::kPieceBytes;

// Adds the bytes of s up to its first line end to a shown line, which is
// whole once a line end was seen.
void takeLine(std::string& line, bool& whole, std::string_view s) {
  if (whole) return;
  const auto end = s.find('\n');
  const std::string_view part = s.substr(0, end);
  const std::size_t room = EvidenceComparison::kShownLineBytes - std::min(line.size(), EvidenceComparison::kShownLineBytes);
  line.append(part.substr(0, room));
  if (end != std::string_view::npos) whole = true;
}

}  // namespace

EvidenceComparison::EvidenceComparison(std::string directory) : directory_(std::move(directory)) {}

base::Status EvidenceComparison::Open(std::span<const Output> files) {
  for (const Output file : files) {
    if (auto opened = files_[file].evidence.Open(base::os::JoinPath(directory_, FileName(file))); !opened) {
      return opened;
    }
  }
  return {};
}

base::Status EvidenceComparison::readEvidence(File& f, std::size_t most) {
  f.scratch.resize(most);
  std::size_t got = 0;
  while (got < most && !f.evidenceEnded) {
    auto n = f.evidence.Read(f.scratch.data() + got, most - got);
    if (!n) return std::move(n).takeError();
    if (*n == 0) f.evidenceEnded = true;
    got += *n;
  }
  f.scratch.resize(got);
  f.digest.Add(f.scratch);
  return {};
}

void EvidenceComparison::markDifference(File& f, std::size_t atMade, std::string_view made, std::size_t gotEvidence) {
  f.differs = true;
  FileDifference& d = f.result.difference;
  d.line = f.line;
  d.column = f.offset + atMade - f.lineOffset + 1;
  d.evidenceLine = f.lineStart;
  d.madeLine = f.lineStart;
  d.evidenceEnded = atMade == gotEvidence;
  d.madeEnded = atMade == made.size();
  takeLine(d.madeLine, f.madeLineDone, made.substr(atMade));
  takeLine(d.evidenceLine, f.evidenceLineDone, std::string_view(f.scratch).substr(atMade));
}

base::Status EvidenceComparison::Append(Output file, std::string_view bytes) {
  File& f = files_[file];
  while (!bytes.empty()) {
    const std::string_view made = bytes.substr(0, kPieceBytes);
    bytes.remove_prefix(made.size());
    if (auto read = readEvidence(f, made.size()); !read) return read;
    const std::string_view evidence = f.scratch;
    if (f.differs) {
      takeLine(f.result.difference.madeLine, f.madeLineDone, made);
      takeLine(f.result.difference.evidenceLine, f.evidenceLineDone, evidence);
      continue;
    }
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(evidence.size()), evidence.begin())
            .first -
        made.begin());
    // Lines are counted only up to the difference, the line it is on kept
    // from its start.
    const std::string_view agreed = made.substr(0, same);
    if (const auto last = agreed.rfind('\n'); last != std::string_view::npos) {
      f.line += static_cast<std::uint64_t>(std::count(agreed.begin(), agreed.end(), '\n'));
      f.lineOffset = f.offset + last + 1;
      f.lineStart.clear();
      f.lineStart.append(agreed.substr(last + 1, kShownLineBytes));
    } else {
      f.lineStart.append(agreed.substr(0, kShownLineBytes - std::min(f.lineStart.size(), kShownLineBytes)));
    }
    if (same < made.size()) markDifference(f, same, made, evidence.size());
    f.offset += made.size();
  }
  return {};
}

base::Status EvidenceComparison::Close(Output file) {
  File& f = files_[file];
  // What the evidence holds beyond the made file: hashed, and a difference.
  while (!f.evidenceEnded) {
    if (auto read = readEvidence(f, kPieceBytes); !read) return read;
    if (f.scratch.empty()) continue;
    if (f.differs) {
      takeLine(f.result.difference.evidenceLine, f.evidenceLineDone, f.scratch);
    } else {
      markDifference(f, 0, {}, f.scratch.size());
    }
  }
  f.result.same = !f.differs;
  f.result.evidenceDigest = f.digest.Finish();
  return {};
}

base::Status EvidenceComparison::Publish() { return {}; }

}  // namespace tallowmere::render
