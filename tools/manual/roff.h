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

// The part of `readme` under the heading line `heading` ("## Keys"), up to the next heading
// or to a line that opens an HTML comment, where a section marks the end of what a manual
// takes; throws std::runtime_error when there is no such heading.
std::string MarkdownSection(std::string_view readme, std::string_view heading);

}  // namespace tools
