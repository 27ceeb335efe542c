// The program's entry: reads the command line and runs the show, or says why it cannot.
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/run.h"
#include "host/standard_streams.h"
#include "host/timeline.h"
#include "host/verify.h"

// Turns the parsed command line into one action and an exit code. Help, version and the effect
// list print to standard output and give 0, while a usage mistake goes to standard error as one
// line and gives 2. Verifying and running return whatever code their own function gives, and only
// a run leaves the switch to reach the last line.
int main(int argc, char** argv) {
    host::OpenClosedStandardStreams();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const host::ParsedCommandLine command = host::ParseCommandLine(args);
    switch (command.action) {
        case host::ParsedCommandLine::Action::Help:
            std::fputs(host::UsageText().c_str(), stdout);
            return 0;
        case host::ParsedCommandLine::Action::Version:
            std::puts(host::VersionText().c_str());
            return 0;
        case host::ParsedCommandLine::Action::ListEffects:
            for (const std::string_view name : host::kEffectNames) {
                std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
            }
            return 0;
        case host::ParsedCommandLine::Action::Verify:
            return host::Verify(stdout);
        case host::ParsedCommandLine::Action::BadUsage:
            std::fprintf(stderr, "intro: %s (see intro --help)\n", command.error.c_str());
            return 2;
        case host::ParsedCommandLine::Action::Run:
            break;
    }
    return host::Run(command.options);
}
