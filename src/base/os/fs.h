#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// File-system calls. Every operating-system call of the program lives in
// base/os, with one implementation per platform written to the same contract
// (posix/fs.cpp, windows/fs.cpp) and what both share written once
// (common/files.cpp, common/dirs.cpp).
//
// Errors name the operation, the path and the system's reason in lower case,
// as in "mkdir <path>: permission denied" or "rename <from> <to>: file exists".
namespace tallowmere::base::os {

// Every read and write of a file moves at most this much: one call handing
// the system hundreds of megabytes is several times slower on Linux than the
// same bytes in pieces of this size, and Windows' WriteFile refuses or slows
// down on such calls; pieces of this size cost no more than one large call.
// Writers that hand over whole pieces of this size are never cut again.
inline constexpr std::size_t kFilePieceBytes = std::size_t{1} << 20;

// Reads a whole file. The error names the path and the system's reason, as in
// "open <path>: no such file or directory".
Result<std::string> ReadFile(const std::string& path);

class FileBytes;

// Reads a whole file for readers that only look at it, such as the extract,
// into memory of its own: filling it costs no fault per page, and its front
// can be given back while the rest is still read (FileBytes::Release). The
// bytes are the file's as ReadFile reads them, one that changes size while it
// is read included; errors as ReadFile's.
Result<FileBytes> LoadFile(const std::string& path);

// The size in bytes of the file at path, following symbolic links. Errors as
// ReadFile's, with "stat" as the operation.
Result<std::uint64_t> FileSize(const std::string& path);

// A file opened to be read front to back a piece at a time, for files too
// large to hold whole beside everything else. The object owns the open file
// and closes it when destroyed. One thread uses an object at a time.
class FileReader {
 public:
  FileReader();
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens an existing file, following symbolic links; a directory is
  // refused ("read <path>: is a directory"). Errors as ReadFile's. Call
  // once.
  Status Open(const std::string& path);
  // The file's size as the system reported it at Open; 0 when it reported
  // none. Only a hint: the file may change while it is read.
  std::uint64_t Size() const;
  // Reads at most `most` bytes after those read before: how many, 0 at the
  // end of the file. Errors name the path, as in "read <path>: ...".
  Result<std::size_t> Read(char* into, std::size_t most);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The bytes LoadFile took, valid for as long as the object lives, except
// those released; it owns them and lets them go when destroyed.
class FileBytes {
 public:
  FileBytes();
  ~FileBytes();
  FileBytes(FileBytes&&) noexcept;

  std::string_view view() const;

  // Gives the memory of the bytes in [from, below) back to the system in
  // whole runs of 2 MiB from the start, so the parts of runs that from and
  // below cut stay; returns the offset up to which it gave them back (from
  // when it gave back none), from which the next release of what follows
  // goes on. The bytes given back must not be read again: they read as zeros
  // on Linux and fault on Windows. One thread at a time.
  std::size_t Release(std::size_t from, std::size_t below);

 private:
  friend Result<FileBytes> LoadFile(const std::string& path);
  struct State;
  std::unique_ptr<State> state_;
};

// One entry of a directory as ListDirectory finds it.
struct DirectoryEntry {
  std::string name;
  // A plain file: false for a directory, a symbolic link (never followed),
  // a device or anything else.
  bool regularFile = false;
};

// The entries of the directory at path, "." and ".." left out, in no
// particular order. Errors name the path, as in "open <path>: not a
// directory".
Result<std::vector<DirectoryEntry>> ListDirectory(const std::string& path);

// Whether anything (a directory, a file, a symbolic link, even a dangling
// one) exists at path. A final symbolic link is not followed. A missing path,
// or a missing directory above it, gives false; any other failure of the
// query is an error ("lstat <path>: ...").
Result<bool> PathExists(const std::string& path);

// Creates path and every missing directory above it with the given mode
// (reduced by the file-creation mask where the platform has one). Existing
// directories are accepted; an existing non-directory is an error.
Status MkdirAll(const std::string& path, unsigned mode);

// Creates a new directory inside parent named prefix followed by a random
// unsigned 32-bit number in decimal, drawing again while the name is taken
// (at most 10000 attempts). Never reuses an existing directory. Returns the
// new directory's path.
Result<std::string> MakeUniqueDir(const std::string& parent, const std::string& prefix, unsigned mode);

// A file created new and written a piece at a time, for outputs that are
// never held whole. The object owns the open file: destroying it closes the
// file (without reporting a failure) and leaves it where it is; removing it
// is the creator's business. One thread uses an object at a time. A file made
// by StagingDir::Create is registered for the interrupt clean-up until it is
// closed: its writes, its close and its destruction then wait while the
// clean-up runs (see interrupt.h).
class NewFile {
 public:
  NewFile();
  ~NewFile();
  NewFile(NewFile&&) noexcept;

  // Creates the file new (failing if anything, a symbolic link included,
  // already exists at path) with the given mode. Call once.
  Status Create(const std::string& path, unsigned mode);
  // Writes all of bytes after what was written before. Errors name the path,
  // as in "write <path>: no space left on device".
  Status Append(std::string_view bytes);
  // Closes the file; some file systems report a failed write-back only here.
  Status Close();

 private:
  friend class StagingDir;
  // Registers the open file for the interrupt clean-up, which closes it.
  // requires: created, and the clean-up's lock held exclusively.
  void registerForInterrupt();

  struct State;
  std::unique_ptr<State> state_;
};

// Renames from to to, failing when anything exists at to: it never replaces a
// file or directory, an empty directory included. Where the platform offers
// no such rename it fails rather than risk replacing.
Status RenameNoReplace(const std::string& from, const std::string& to);

// Removes path and everything below it without following symbolic links.
// A missing path is not an error.
Status RemoveAll(const std::string& path);

// Appends name to dir with the platform's separator, unless dir already ends
// with one.
std::string JoinPath(const std::string& dir, std::string_view name);

}  // namespace tallowmere::base::os
