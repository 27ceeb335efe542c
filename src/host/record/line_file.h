// A text output written line by line: a file, locked against another run, or standard output
// for "-". The lines are gathered and written with write(2), not stdio, so that what the file
// took is known: a file that fills (a full disk) is cut back to its last whole line, and
// Failure() says why.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

class LineFile {
  public:
    // Creates the file when missing and locks it at once; Failure() says why it could not.
    // What the file held stays until the first line replaces it, so that a run which writes
    // none has cut nothing. "-": standard output, whose failures the run finds as it does
    // those of the --hash lines.
    explicit LineFile(const std::string& path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Whether lines are still wanted: open and nothing has failed.
    bool Writing() const { return (fd_ >= 0 || to_stdout_) && failure_.empty(); }
    // `text` is one or more whole lines, each ending in '\n'.
    void Write(const std::string& text);
    // Writes what is gathered and closes; once.
    void Finish();
    const std::string& Failure() const { return failure_; }

  private:
    void WriteOut();

    std::string path_;
    bool to_stdout_ = false;
    int fd_ = -1;            // the file's descriptor, holding this run's lock on it
    bool replaced_ = false;  // the file's old contents gone
    std::string pending_;    // whole lines, not yet written
    off_t written_ = 0;      // bytes the file has taken
    std::string failure_;
};

}  // namespace host
