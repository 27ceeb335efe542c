// Writes the manual page and the shell completions from the program's options table:
// intro_manual --readme README.md --version V --man FILE --bash FILE --zsh FILE
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "manual/completion.h"
#include "manual/manual_page.h"

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    // Arguments are read as name and value pairs. A last name without its value is dropped, so a
    // command line ending in a bare --zsh gets the usage text below. A repeated name keeps its
    // last value, and unknown names are ignored.
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    for (const char* needed : {"--readme", "--version", "--man", "--bash", "--zsh"}) {
        if (!args.contains(needed)) {
            std::fprintf(stderr,
                         "usage: intro_manual --readme FILE --version V --man FILE --bash FILE "
                         "--zsh FILE\n");
            // Exit status 2 means a wrong command line, 1 a failure while reading, building or
            // writing.
            return 2;
        }
    }
    try {
        std::ifstream readme_file(args["--readme"]);
        if (!readme_file) throw std::runtime_error("cannot read " + args["--readme"]);
        std::stringstream readme;
        readme << readme_file.rdbuf();
        const std::vector<host::OptionText> options = host::OptionTexts();
        // All three texts are built before the first file is opened, so an exception while
        // building them leaves existing outputs untouched.
        const std::pair<std::string, std::string> outputs[] = {
            {args["--man"], tools::ManualPage(options, args["--version"], readme.str())},
            {args["--bash"], tools::BashCompletion(options)},
            {args["--zsh"], tools::ZshCompletion(options)},
        };
        for (const auto& [path, text] : outputs) {
            std::ofstream file(path, std::ios::binary);
            // The flush brings out write errors, such as a full disk, that the destructor would
            // swallow. Files written earlier in the loop stay.
            if (!(file << text) || !file.flush()) throw std::runtime_error("cannot write " + path);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "intro_manual: %s\n", failure.what());
        return 1;
    }
    return 0;
}
