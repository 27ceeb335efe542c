// Runs the checked shows at the same time, each on a fresh PC, and compares them with their
// digests. The show keeps its state in the process, as a DOS program keeps it in its data
// segment, so each show after the first plays in a process of its own, forked before any
// thread is started, and sends its verdict back through a pipe.
#include "host/app/verify.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

// The text of digests/seed1-*.txt, built into the program (cmake/EmbedDigests.cmake).
extern const char kDigestsSeed1Y25[];
extern const char kDigestsSeed1N[];

namespace host {
namespace {

// A show playing in a child process; its verdict comes through `pipe`.
struct ShowProcess {
    pid_t pid = -1;
    int pipe = -1;
};

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Starts `show` in a child; a pid of -1 when the system gives no process or pipe, and the show
// is then played here.
ShowProcess StartShow(const CheckedShow& show) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Nothing buffered is written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        int status = 1;
        try {
            const std::string verdict = FormatShowVerdict(VerifyShow(show));
            if (WriteAll(fds[1], verdict.data(), verdict.size())) status = 0;
        } catch (...) {
        }
        // Straight out: the parent's exit handlers and buffers are the parent's.
        _exit(status);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// The child's verdict, or none when it ended without giving one whole.
std::optional<ShowVerdict> TakeVerdict(const ShowProcess& process) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(process.pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(process.pipe);
    int status = 0;
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ParseShowVerdict(bytes);
}

}  // namespace

std::span<const CheckedShow> CheckedShows() {
    // Made at the first call, not at start-up: a view's length is a scan of the whole text,
    // which would bring all of the digests into memory for every run.
    static const CheckedShow shows[] = {
        {"y25", kDigestsSeed1Y25},
        {"n", kDigestsSeed1N},
    };
    return shows;
}

int Verify(std::FILE* out, std::span<const CheckedShow> shows) {
    if (shows.empty()) return 1;
    std::vector<ShowProcess> others;
    for (const CheckedShow& show : shows.subspan(1))
        others.push_back(StartShow(show));
    std::vector<ShowVerdict> verdicts{VerifyShow(shows[0])};
    for (size_t i = 0; i < others.size(); ++i) {
        std::optional<ShowVerdict> verdict;
        if (others[i].pid >= 0) verdict = TakeVerdict(others[i]);
        // A show whose process could not start, or ended without a verdict, plays here.
        verdicts.push_back(verdict ? *verdict : VerifyShow(shows[i + 1]));
    }
    const Verdict verdict = CombineVerdicts(verdicts);
    std::fprintf(out, "%s\n", verdict.line.c_str());
    return verdict.verified ? 0 : 1;
}

}  // namespace host
