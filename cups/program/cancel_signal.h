// SPDX-License-Identifier: MIT
// A cancelled job: CUPS sends the filter SIGTERM. The signal is held back
// while the filter works and let in only while it waits for input or output,
// so that a cancel ends the job at the next wait, with nothing half done.
// Where nothing waits (a file or a device as input and output, which are
// always ready), the filter asks CancelRequested between bands and before
// each read and write, which finds the signal pending.
#ifndef MIRROWEN_CUPS_PROGRAM_CANCEL_SIGNAL_H
#define MIRROWEN_CUPS_PROGRAM_CANCEL_SIGNAL_H

namespace mirrowen_filter {

// Installs the SIGTERM handler, blocks SIGTERM outside the waits below and
// ignores SIGPIPE (a reader that went away shows as a failed write).
// Returns false when the signal set-up fails.
bool InstallCancelHandling();

// True once SIGTERM has arrived: handled during a wait, or pending.
bool CancelRequested();

// How a wait ended.
enum class WaitResult { kReady, kCancelled, kFailed };

// Waits until `fd` can be read (`forWriting` false) or written, with SIGTERM
// let in for the wait alone.
WaitResult WaitForDescriptor(int fd, bool forWriting);

}  // namespace mirrowen_filter

#endif
