#pragma once

#include <cstddef>
#include <cstdint>

// How a run of `report` or `verify` shares its work among threads, the
// processor and the heap. Every decision of the kind lives here, with the
// reason for it; the code that carries one out names the member it follows.
//
// The run, stage by stage (cli/stages.cpp runs them in this order up to the
// analysis; the command then generates its files):
//
//   read the configuration      main thread
//   reserve the heap            main thread, before any second thread
//   read the Git history        its own thread from here on, with --repo;
//                               normal priority, because the run waits for it
//   read and parse the extract  with --repo: a thread that gives way to git
//     + hash both inputs          (kGiveWayToGit), ended before the history is
//     + analyse what needs no     taken, so every later stage runs at normal
//       history                   priority; without --repo: the main thread.
//                               The inputs are hashed on a thread of their own
//                               from bytesToHashBeside on, and the extract's
//                               rows parsed in two parts at once from
//                               bytesToSplitParse on; what both the parse
//                               and the hash have read is given back in steps
//                               of extractReleaseStep
//   take the history            main thread waits for git
//   finish the analysis         main thread
//   generate and publish        main thread renders the page; findings.csv and
//     (or compare)              summary.json beside it from
//                               findingsForASecondThread on; from
//                               rowsForASecondThread on, the page's rows on the
//                               main thread and another at once, and
//                               changes.csv with --population on a third
//
// Results are taken where a single thread would have computed them, so the
// files a run writes and the error it reports are the same on any number of
// cores and for any of these thresholds (base::Deferred).
//
// Inside the history, the commits are read by one git log per slice of the
// history, at once, each parsed on a thread of its own as it streams (at
// normal priority: the run waits for all of them), from
// commitsForHistorySlices commits on and with one slice per usable core, up
// to historySlicesMax. The merges of each slice are reduced on a thread of
// their own while its log runs; those threads give way to git.
//
// Priorities. A thread that gives way lowers itself when it starts (a nice
// value of 10 on Linux, below normal on Windows) and keeps that priority until
// it ends; no thread is ever raised again, because an unprivileged process on
// Linux may not lower its nice value. So work that must run at normal
// priority is never started from a thread that gives way: on Linux it would
// inherit the lower priority, on Windows it would not, and the two would
// differ. Child processes started by a lowered thread give way as well on
// both platforms. With a core to spare, a lowered thread runs as fast as any.
namespace tallowmere::base {

enum class Priority {
  Normal,
  // On a shared core, gives the processor to work of normal priority.
  GiveWay,
};

// Work done while git's log runs, which the run then waits for: on a machine
// with fewer cores than busy threads, the log must not wait for it.
inline constexpr Priority kGiveWayToGit = Priority::GiveWay;

// From which size a piece of work goes to a second thread. Below each, a
// thread's start and the hand-over of its result cost about what the thread
// saves (measured with bench_render and bench/e2e on 2 cores).
struct RunPlan {
  // Extract size in bytes from which both inputs are hashed beside the
  // extract's parse: SHA-256 runs at about 1 GB/s, so below 1 MiB the
  // hashing takes about a millisecond.
  std::size_t bytesToHashBeside = std::size_t{1} << 20;
  // Extract size in bytes from which its rows are parsed in two parts at
  // once, split at a record's end near the middle, the later part on a
  // thread of its own (at the priority of the thread that reads the
  // extract), and joined in file order. Below it, finding the split, the
  // thread and the join cost about what the second core saves: the rows are
  // read at about 200 MB/s, so 4 MiB take 20 ms.
  std::size_t bytesToSplitParse = std::size_t{4} << 20;
  // The extract's memory is given back behind its parse and its hash in
  // steps of this size (base::ReleaseBehind), so an extract smaller than a
  // step keeps all of it, and a larger one at most a step more than its
  // readers still need. A give-back of 8 MiB takes about 0.1 ms: at a
  // million events, 31 of them take 3 ms in all.
  std::size_t extractReleaseStep = std::size_t{8} << 20;
  // Findings from which findings.csv and summary.json are made beside the
  // page: 5,000 rows of findings.csv take a few milliseconds.
  std::size_t findingsForASecondThread = 5000;
  // Rows of findings and changes from which the page's rows are cut into
  // pieces of about pagePieceBytes, rendered on two threads at once and
  // written in order; 20,000 rows are about 10 MB of page.
  std::size_t rowsForASecondThread = 20000;
  // About what a row of findings and a row of changes take on the page, by
  // which the rows are cut.
  std::size_t pageFindingRowBytes = 640;
  std::size_t pageChangeRowBytes = 400;
  // The pieces the rows are rendered in: large enough that taking and
  // handing one on costs nothing, small enough that the few held at once
  // cost little memory.
  std::size_t pagePieceBytes = std::size_t{8} << 20;
  // Pieces held at once, rendered or waiting to be written: two per thread,
  // so that a thread that finished its piece can begin the next while the
  // other writes, and the page costs this many pieces of memory however long
  // it is.
  std::size_t pagePiecesAhead = 4;
  // Commits from which the history is read in slices rather than by one
  // log. Below it, listing the commits and starting a log per slice cost
  // about what the slices save.
  std::size_t commitsForHistorySlices = 2000;
  // Slices read at once, at most, however many cores the process may use.
  // The listing of the commits stays serial, and each slice holds a lookup
  // child and its cache for its merges: past this the gain is small.
  unsigned historySlicesMax = 8;
  // Slices read at once: 0 for one per core the process may use, up to
  // historySlicesMax; any other number is taken as it is, whatever the
  // cores (tests, which must see the slices on any machine).
  unsigned historySlices = 0;
  // The first slice's log starts before the commits are listed, and the
  // slices share what it has not read by then. Listed first, the borders
  // fall where the listing alone puts them (tests, which then see every
  // border); the commits read are the same either way.
  bool historyListedFirst = false;
};

// The plan every run follows. Tests give other thresholds (0, or the
// largest size) to take the one-thread and the many-thread way through the
// same code.
inline constexpr RunPlan kRunPlan{};

// The heap a run reserves before it reads an extract of extractBytes
// (base::os::ReserveHeap), six times its size with a floor of 64 MiB for the
// configuration and the history. The heap now holds about 1.2 times the
// extract at the peak (the events, the report's changes and findings, and
// then the output files' pieces in the room the analysis left: 306 MiB for
// 263 MB; the extract's own bytes lie outside the heap), so this is
// room to spare, and untouched parts cost address space only; the size also
// decides from which extract on the whole reservation is asked for in large
// pages (base/os/posix/memory.cpp). On a virtual machine each first touch of
// a 4 KiB page costs about 15 µs: a run that holds a gigabyte would otherwise
// spend seconds in the kernel.
std::size_t HeapForExtract(std::uint64_t extractBytes);

}  // namespace tallowmere::base
