// Markdown to man(7), for the README's sections that the manual page repeats.
#include "manual/roff.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace tools {
namespace {

// Cuts the marked parts out of a Markdown text and rewrites them as man macros. ManualPart gathers
// the lines of one section, RoffFromMarkdown goes through them block by block, and Inline handles
// the code and links within a block. Markdown is read first and RoffText escapes the pieces last,
// just before font escapes are added, since escaping twice would print the backslashes. Nothing is
// kept between calls, but the split lines are views into the caller's text, which must outlive
// them.
constexpr std::string_view kBuiltProgram = "build/release/intro";

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without the npos case, npos + 1 would wrap to 0 and the last line would be read forever.
        // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
        text = end == text.npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string_view Trimmed(std::string_view text) {
    // The cast is needed because isspace is undefined for negative values, which UTF-8 bytes are
    // where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Installed(std::string_view text) {
    std::string out(text);
    // The search resumes at the replacement itself, which cannot match again, being shorter than
    // the path.
    for (size_t at = out.find(kBuiltProgram); at != out.npos; at = out.find(kBuiltProgram, at))
        out.replace(at, kBuiltProgram.size(), "intro");
    return out;
}

// roff's text with `code` in bold and [links](url) as their text.
std::string Inline(std::string_view text) {
    std::string plain, out;
    bool code = false;
    auto flush = [&] {
        // The pending text is written in the font that `code` names now, so a flush must come
        // before the flip. Only code has the program's path shortened; prose keeps it.
        out += code ? "\\fB" + RoffText(Installed(plain)) + "\\fR" : RoffText(plain);
        plain.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') {
            flush();
            code = !code;
        } else if (!code && text[i] == '[' && text.find("](", i) != text.npos) {
            const size_t close = text.find("](", i), end = text.find(')', close);
            // With no closing parenthesis the bracket is ordinary text, and reading goes on at the
            // next character.
            if (end == text.npos) {
                plain += text[i];
                continue;
            }
            plain += text.substr(i + 1, close - i - 1);
            i = end;
        } else {
            plain += text[i];
        }
    }
    // Writes what follows the last backtick; if that one was never closed, the rest of the text is
    // bold.
    flush();
    return out;
}

// A table row's cells, "\|" being a bar inside a cell.
std::vector<std::string> Cells(std::string_view row) {
    std::vector<std::string> cells;
    std::string cell;
    row = Trimmed(row);
    // Starts past the opening bar, and a cell is stored only at its closing bar: "| a \| b | c |"
    // gives "a | b" and "c", while text after the last bar is dropped.
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.emplace_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

bool IsTableRule(std::string_view row) {
    return row.find_first_not_of("|-: ") == row.npos;
}

}  // namespace

std::string RoffText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A dash after a letter or digit stays a hyphen, so "--dry-run" becomes "\-\-dry-run".
        const bool after_word = i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]));
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && !after_word) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // \& prints nothing, but it moves the dot or quote off the start of the line, where roff looks
    // for requests.
    if (out.starts_with(".") || out.starts_with("'")) out.insert(0, "\\&");
    return out;
}

std::string RoffFromMarkdown(std::string_view markdown) {
    const std::vector<std::string_view> lines = Lines(markdown);
    std::string out;
    // The loop has no step of its own: each branch must move i past at least one line. Blank lines
    // are tested first, so a line of spaces does not open a code block.
    for (size_t i = 0; i < lines.size();) {
        const std::string_view line = lines[i];
        if (Trimmed(line).empty() || line.starts_with("![")) {
            ++i;
        } else if (line.starts_with("#")) {
            out +=
                ".SS " +
                Inline(Trimmed(line.substr(std::min(line.find_first_not_of('#'), line.size())))) +
                "\n";
            ++i;
        } else if (line.starts_with("    ")) {
            out += ".PP\n.RS 4\n.nf\n";
            for (; i < lines.size() && (lines[i].starts_with("    ") || Trimmed(lines[i]).empty());
                 ++i) {
                // The blank test comes before substr(4), which would throw on a line shorter than
                // four characters. Blank lines neither end the block nor appear in it.
                if (!Trimmed(lines[i]).empty())
                    out += RoffText(Installed(lines[i].substr(4))) + "\n";
            }
            out += ".fi\n.RE\n";
        } else if (line.starts_with("|")) {
            // The first row names the columns, which the items' tags make plain.
            for (++i; i < lines.size() && lines[i].starts_with("|"); ++i) {
                if (IsTableRule(lines[i])) continue;
                const std::vector<std::string> cells = Cells(lines[i]);
                if (cells.empty()) continue;
                std::string text;
                for (size_t c = 1; c < cells.size(); ++c) {
                    if (cells[c].empty()) continue;
                    // Empty cells are passed over so that no stray separator appears: "| `Esc` |
                    // quit | | now |" gets the tag Esc in bold and the text "quit; now".
                    text.append(text.empty() ? "" : "; ").append(cells[c]);
                }
                out += ".TP\n" + Inline(cells[0]) + "\n" + Inline(text) + "\n";
            }
        } else {
            // A paragraph, or a list item with the lines indented under it.
            const bool item = line.starts_with("- ");
            std::string text(Trimmed(item ? line.substr(2) : line));
            for (++i; i < lines.size() && !Trimmed(lines[i]).empty() &&
                      !lines[i].starts_with("- ") && !lines[i].starts_with("|") &&
                      !lines[i].starts_with("![") && (item || !lines[i].starts_with("    "));
                 ++i) {
                // Lines are joined before Inline sees them, so code or a link broken across two
                // lines is still found whole.
                text += " ";
                text += Trimmed(lines[i]);
            }
            out += (item ? ".IP \\(bu 2\n" : ".PP\n") + Inline(text) + "\n";
        }
    }
    return out;
}

std::string ManualPart(std::string_view readme, std::string_view name) {
    constexpr std::string_view kOpen = "<!-- manual: ", kClose = "<!-- /manual -->";
    std::string part;
    std::string_view inside;  // the name of the part being read, empty between parts
    bool found = false;
    for (const std::string_view line : Lines(readme)) {
        if (line.starts_with(kOpen) && line.ends_with(" -->")) {
            if (!inside.empty())
                throw std::runtime_error("the README's manual part " + std::string(inside) +
                                         " has no " + std::string(kClose) + " before the next");
            // The 4 is the length of " -->": a 21-character "<!-- manual: KEYS -->" less 13 and 4
            // leaves "KEYS".
            inside = line.substr(kOpen.size(), line.size() - kOpen.size() - 4);
            // Kept apart from `part`, so that a section marked but empty is not reported as
            // missing.
            found = found || inside == name;
        } else if (line == kClose) {
            if (inside.empty())
                throw std::runtime_error("the README has a " + std::string(kClose) +
                                         " outside a manual part");
            if (inside == name) part += "\n";  // a part ends its paragraph
            inside = {};
        } else if (inside == name) {
            part.append(line).append("\n");
        }
    }
    // Markers are checked whatever section is asked for, so one unclosed part makes every section
    // fail.
    if (!inside.empty())
        throw std::runtime_error("the README's manual part " + std::string(inside) + " has no " +
                                 std::string(kClose));
    if (!found)
        throw std::runtime_error("the README marks no part for the manual's " + std::string(name) +
                                 " (<!-- manual: " + std::string(name) + " --> ... " +
                                 std::string(kClose) + ")");
    return part;
}

}  // namespace tools
