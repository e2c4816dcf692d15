#pragma once

// What an interrupted run leaves behind: nothing of its own making. A Ctrl-C,
// a SIGTERM or a closed terminal would otherwise end the process wherever it
// stands, with a half-filled staging directory beside the target (hundreds of
// megabytes at a million events) and git children still running.
//
// The run registers what it must clean up as it makes it: the staging
// directory (StagingDir, staging_dir.h), the output files open inside it
// (StagingDir::Create) and every running child (ChildProcess, process.h). On
// an interrupt the clean-up ends the children, closes the files, removes the
// directories with everything in them, clears the status line of a terminal
// (console.h), writes "error: interrupted" and a line end to standard error,
// and ends the process the way the platform's programs end on that interrupt:
//
//   POSIX: SIGINT, SIGTERM and SIGHUP. The signal handler only notes the
//     signal in a lock-free atomic and writes one byte to a pipe; a watcher
//     thread waiting on that pipe does the clean-up, then restores the
//     signal's default action and raises it again, so that the parent sees
//     the process killed by that signal (a shell reports status 130 for
//     SIGINT, 143 for SIGTERM, 129 for SIGHUP).
//   Windows: the console's CTRL_C_EVENT, CTRL_BREAK_EVENT and
//     CTRL_CLOSE_EVENT. The system runs the handler on a thread of its own,
//     which does the clean-up and ends the process with ExitProcess and
//     STATUS_CONTROL_C_EXIT (0xC000013A), the status of a console program
//     ended by Ctrl-C (cmd.exe shows it as -1073741510).
//
// The clean-up never races an operation half done: registered things are
// made, written, renamed, removed and started under one lock (see
// common/registry.h) that the clean-up takes and keeps. A staging directory
// is therefore either renamed whole into place, and then left alone, or
// removed; no file is created in it after it was removed; no child starts
// after the children were ended. The threads of the run that reach for a
// registered thing after that wait until the process ends.
//
// Without HandleInterrupts (tests that call the run in the same process)
// everything is registered as usual and nothing ever acts on the list.
namespace tallowmere::base::os {

// Installs the interrupt handling. Call once, from main, before any other
// thread starts. It has no failure: where the system refuses (no pipe or
// thread for the watcher), interrupts keep their default action. A POSIX
// signal that the parent left ignored (nohup for SIGHUP, a shell's
// background job for SIGINT) stays ignored, as a Ctrl-C does on Windows for
// a process started with it disabled.
void HandleInterrupts();

// Returns at once when no interrupt has arrived; otherwise waits until the
// clean-up has ended the process, and so never returns. For main, after the
// run and before it writes the run's lines: an interrupt often makes the run
// fail on its own (a git child killed by the same Ctrl-C, which reaches the
// whole process group), and the line the user reads must be
// "error: interrupted", not that failure.
void SettleInterrupt();

}  // namespace tallowmere::base::os
