// intro(1), made at build time.
#include "manual/manual_page.h"

#include "manual/roff.h"

namespace tools {
namespace {

// "\fB\-\-scale\fR \fIN\fR", "\fB\-\-help\fR, \fB\-h\fR".
std::string Spelling(const host::OptionText& option) {
    // The fields are escaped one by one before the font escapes go around them; RoffText over the
    // whole line would turn the backslash of \fB into \e and print it.
    std::string text = "\\fB" + RoffText(option.name) + "\\fR";
    if (!option.value.empty()) text += " \\fI" + RoffText(option.value) + "\\fR";
    if (!option.alias.empty()) text += ", \\fB" + RoffText(option.alias) + "\\fR";
    return text;
}

// A section made of what the README marks for it.
std::string FromReadme(std::string_view readme, std::string_view name) {
    // The name is both the heading and the key ManualPart looks for, so it must match the README's
    // marker letter for letter. A missing part throws, and no page is made.
    return ".SH " + std::string(name) + "\n" + RoffFromMarkdown(ManualPart(readme, name));
}

}  // namespace

std::string ManualPage(std::span<const host::OptionText> options, std::string_view version,
                       std::string_view readme) {
    // The empty field after the section number is the date, so the same inputs give the same page.
    std::string page =
        ".TH INTRO 1 \"\" \"intro " + std::string(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nintro \\- a 1990s MS\\-DOS demoscene intro, played again on a modern PC\n";
    page += ".SH SYNOPSIS\n.B intro\n[\\fIoptions\\fR]\n";
    page += FromReadme(readme, "DESCRIPTION");
    // The options from the program's table, then what the README says of them all.
    page += ".SH OPTIONS\n";
    // .TP takes the next line as the tag and what follows as its indented text. The help must be
    // one line, as RoffText guards only its first character from being read as a request.
    for (const host::OptionText& option : options)
        page += ".TP\n" + Spelling(option) + "\n" + RoffText(option.help) + "\n";
    // ManualPart is called directly here because FromReadme would write a second .SH OPTIONS.
    page += RoffFromMarkdown(ManualPart(readme, "OPTIONS"));
    page += FromReadme(readme, "KEYS");
    page += FromReadme(readme, "RECORDING");
    page +=
        ".SH THE WEB PAGE\n"
        "The same show, bit for bit, also plays in a web browser, from a static site built "
        "from the same source into WebAssembly: the README says how to build and serve it.\n";
    page += FromReadme(readme, "EXIT STATUS");
    // This text is already roff and skips RoffText, so its dashes are escaped by hand.
    page +=
        ".SH FILES\n"
        ".TP\n.I /usr/lib/intro/intro\\-video.so\n"
        "The video recorder, loaded only for \\fB\\-\\-record\\fR, and only after its size and "
        "digest are found to be those of the program's own build; one beside the program comes "
        "first.\n"
        ".TP\n.I /usr/share/doc/intro/README.md.gz\n"
        "The README: all of this, and how the program is built, tested and measured.\n";
    page += FromReadme(readme, "EXAMPLES");
    page +=
        ".SH SEE ALSO\n"
        ".BR ffmpeg (1),\n.BR ffprobe (1),\n.BR sox (1)\n";
    return page;
}

}  // namespace tools
