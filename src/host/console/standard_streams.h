// The three standard streams of the process: made safe to rely on before anything else runs,
// and every write to standard output and error checked, so that text or data the user asked
// for is never lost without a word.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// Points each closed standard descriptor (0, 1, 2) at /dev/null. Call it first thing in main,
// before any file, pipe or display connection is opened: the kernel gives the lowest free
// number to the next open, so with fd 1 closed a WAV file would become standard output and
// the console text would be written into it. A closed standard input then reads as an empty
// one: no keys.
void OpenClosedStandardStreams();

// Writes `text` to `stream` (stdout or stderr) and flushes it, unless `flush` is false (lines
// of data, which stdio's buffer gathers; FlushStandard at the end). Any thread. The first
// failure of each stream is kept for FirstStreamFailure; what is written to a failed stream
// after it is dropped.
void WriteStandard(std::FILE* stream, std::string_view text, bool flush = true);
void FlushStandard(std::FILE* stream);
// For a write to standard output that went around stdio (a WAV stream): keeps its failure.
void NoteStandardFailure(std::FILE* stream, int error);

// Whether `path` is standard output under another name than "-": /dev/stdout, /dev/fd/1,
// /proc/self/fd/1, a symbolic link to one of them, or any path to the file, pipe or terminal
// that standard output is. A device that every process shares (/dev/null) is standard output
// only by one of standard output's own names.
bool NamesStandardOutput(const std::string& path);

struct StreamFailure {
    std::FILE* stream = nullptr;  // null: none failed
    int error = 0;                // errno of the failed write
};
StreamFailure FirstStreamFailure();

// Ends a run whose stream failed: a closed pipe (intro --hash | head) quietly, with 128 +
// SIGPIPE as a tool that the signal ended; any other failure with one sentence on the stream
// that still works, and exit 1. Returns the exit code.
int EndForStreamFailure(const StreamFailure& failure);
// The exit code of a quick command (--help, --version): `code`, once both streams are flushed
// and found whole, or that of their failure.
int ExitChecked(int code);

}  // namespace host
