// intro(1), made at build time.
#include "manual/manual_page.h"

#include "manual/roff.h"

namespace tools {
namespace {

// The man page's sections after OPTIONS, each the README's section of that heading.
struct Section {
    std::string_view name;
    std::string_view heading;
};
constexpr Section kReadmeSections[] = {
    {"KEYS", "## Keys"},
    {"RECORDING", "## Recording a video"},
    {"VERIFYING THE SHOW", "## Is my build the same show?"},
    {"EXIT STATUS", "## Exit codes"},
};

// "\fB\-\-scale\fR \fIN\fR", "\fB\-\-help\fR, \fB\-h\fR".
std::string Spelling(const host::OptionText& option) {
    std::string text = "\\fB" + RoffText(option.name) + "\\fR";
    if (!option.value.empty()) text += " \\fI" + RoffText(option.value) + "\\fR";
    if (!option.alias.empty()) text += ", \\fB" + RoffText(option.alias) + "\\fR";
    return text;
}

}  // namespace

std::string ManualPage(std::span<const host::OptionText> options, std::string_view version,
                       std::string_view readme) {
    std::string page =
        ".TH INTRO 1 \"\" \"intro " + std::string(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nintro \\- a 1990s MS\\-DOS demoscene intro, played again on a modern PC\n";
    page += ".SH SYNOPSIS\n.B intro\n[\\fIoptions\\fR]\n";
    // The README's opening, under its title.
    page += ".SH DESCRIPTION\n" + RoffFromMarkdown(MarkdownSection(readme, "# intro"));
    page += ".SH OPTIONS\n";
    for (const host::OptionText& option : options)
        page += ".TP\n" + Spelling(option) + "\n" + RoffText(option.help) + "\n";
    for (const Section& section : kReadmeSections) {
        page += ".SH " + std::string(section.name) + "\n";
        page += RoffFromMarkdown(MarkdownSection(readme, section.heading));
    }
    page +=
        ".SH FILES\n.TP\n.I lib/intro/intro\\-video.so\n"
        "The video recorder, loaded only for \\fB\\-\\-record\\fR: beside the program, or "
        "in this folder beside the program's \\fIbin\\fR folder (\\fI/usr/lib/intro\\fR "
        "for the package).\n";
    return page;
}

}  // namespace tools
