// A text output written line by line: a file, locked against another run, or standard output
// for "-". Written through stdio's buffer; a write that fails (a full disk) is found at the
// latest at the end, and Failure() then says so.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class LineFile {
  public:
    // Creates the file at once; Failure() says why it could not. "-": standard output, whose
    // failures the run finds as it does those of the --hash lines.
    explicit LineFile(const std::string& path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Whether lines are still wanted: open and nothing has failed.
    bool Writing() const { return file_ != nullptr && failure_.empty(); }
    void Write(const char* text);
    void Write(const std::string& text) { Write(text.c_str()); }
    // Flushes and closes; once.
    void Finish();
    const std::string& Failure() const { return failure_; }

  private:
    void CheckWritten();
    void SetFailure();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string failure_;
};

}  // namespace host
