// Text for man(7) pages: plain text escaped as roff reads it, and the few kinds of Markdown
// the README is written in turned into the requests of the man macros.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// `text` (one line) as roff prints it: a backslash as \e, an option's dashes as \- so that they
// are minus signs a reader can copy, and a leading dot or quote kept from being a request.
std::string RoffText(std::string_view text);

// Markdown's paragraphs, bullet lists, tables (a .TP item a row, its first cell the tag) and
// indented code blocks, with `code` in bold; images are left out. The README's commands name
// the build's program, build/release/intro, which a manual calls intro.
std::string RoffFromMarkdown(std::string_view markdown);

// What `readme` marks for the manual page's section `name` ("KEYS"): every run of lines
// between a line "<!-- manual: KEYS -->" and the next "<!-- /manual -->", in order, so that
// the README's text says which of it is the manual's wherever its headings are. Throws
// std::runtime_error when it marks nothing for `name` or a marker is out of place.
std::string ManualPart(std::string_view readme, std::string_view name);

}  // namespace tools
