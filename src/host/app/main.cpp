// The program's entry: reads the command line and runs the show, or says why it cannot.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/options.h"
#include "host/app/run.h"
#include "host/app/timeline.h"
#include "host/app/verify.h"
#include "host/console/standard_streams.h"

// Parses the arguments into one action and turns its outcome into the exit status. Every action
// but Run finishes inside the switch and returns through ExitChecked; Run alone breaks out, to
// have its options completed before they go to host::Run.
int main(int argc, char** argv) {
    // Comes before anything is written: on POSIX a newly opened file takes the lowest free
    // descriptor, which could otherwise be that of a closed standard stream.
    host::OpenClosedStandardStreams();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const host::ParsedCommandLine command = host::ParseCommandLine(args);
    switch (command.action) {
        case host::ParsedCommandLine::Action::Help:
            host::WriteStandard(stdout, host::UsageText());
            return host::ExitChecked(0);
        case host::ParsedCommandLine::Action::Version:
            host::WriteStandard(stdout, host::VersionText() + "\n" + host::LicenceText());
            return host::ExitChecked(0);
        case host::ParsedCommandLine::Action::ListEffects:
            for (const std::string_view name : host::kEffectNames) {
                host::WriteStandard(stdout, std::string(name) + "\n", false);
            }
            return host::ExitChecked(0);
        case host::ParsedCommandLine::Action::Verify:
            return host::ExitChecked(host::Verify(stdout));
        case host::ParsedCommandLine::Action::BadUsage:
            host::WriteStandard(stderr, "intro: " + command.error + " (see intro --help)\n");
            return host::ExitChecked(2);
        case host::ParsedCommandLine::Action::Run:
            break;
    }
    host::Options options = command.options;
    // Starts at 0, so the program's name is included, unlike in `args`; a space goes before each
    // argument but the first.
    for (int i = 0; i < argc; ++i) {
        if (i > 0) options.command_line += ' ';
        options.command_line += host::QuotedArgument(argv[i]);
    }
    return host::Run(options);
}
