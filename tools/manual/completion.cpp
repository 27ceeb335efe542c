// The completions are made from what each option takes, so a new option of the table is
// completed as its kind of value asks with no change here.
#include "manual/completion.h"

#include <string_view>

namespace tools {
namespace {

enum class Value { None, Directory, File, Choice, Other };

Value ValueOf(const host::OptionText& option) {
    if (option.value.empty()) return Value::None;
    if (!option.choices.empty() || !option.suggested.empty()) return Value::Choice;
    if (option.value == "DIR") return Value::Directory;
    if (option.value == "FILE") return Value::File;
    return Value::Other;
}

// The words offered after an option of Value::Choice: the only ones it takes, or the common
// ones of those it takes.
std::span<const std::string_view> Offered(const host::OptionText& option) {
    return option.choices.empty() ? option.suggested : option.choices;
}

std::string Joined(std::span<const std::string_view> words, std::string_view between) {
    std::string text;
    for (const std::string_view word : words)
        text.append(text.empty() ? "" : between).append(word);
    return text;
}

// "--png|--stems": the options whose value is of this kind, as a bash case pattern.
std::string Pattern(std::span<const host::OptionText> options, Value value) {
    std::string pattern;
    for (const host::OptionText& option : options) {
        if (ValueOf(option) == value)
            pattern.append(pattern.empty() ? "" : "|").append(option.name);
    }
    return pattern;
}

// What zsh shows beside an option: its sentence without the asides in brackets, up to the
// first pause ("sharp, integer or nearest"), with the characters that the syntax of its
// _arguments reads escaped.
std::string ZshDescription(std::string_view help) {
    std::string plain;
    int depth = 0;
    for (const char c : help) {
        if (c == '(') {
            if (depth++ == 0 && plain.ends_with(' ')) plain.pop_back();
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            plain += c;
        }
    }
    std::string_view sentence = plain;
    sentence = sentence.substr(0, sentence.find_first_of(":;"));
    while (sentence.ends_with(' ') || sentence.ends_with(','))
        sentence.remove_suffix(1);
    std::string text;
    for (const char c : sentence) {
        if (c == '\'') {
            text += "'\\''";
            continue;
        }
        if (c == '[' || c == ']' || c == '\\') text += '\\';
        text += c;
    }
    return text;
}

}  // namespace

std::string BashCompletion(std::span<const host::OptionText> options) {
    std::string names;
    for (const host::OptionText& option : options) {
        names.append(names.empty() ? "" : " ").append(option.name);
        if (!option.alias.empty()) names.append(" ").append(option.alias);
    }
    std::string script =
        "# Tab completion of intro's options, made from its options table.\n"
        "_intro() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    # bash splits --from=rotozoom at the '='.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    fi\n"
        "    case $prev in\n";
    for (const Value kind : {Value::Directory, Value::File}) {
        const std::string pattern = Pattern(options, kind);
        if (pattern.empty()) continue;
        script.append("    ").append(pattern).append(
            ")\n        compopt -o filenames 2>/dev/null\n");
        script.append("        mapfile -t COMPREPLY < <(compgen ")
            .append(kind == Value::Directory ? "-d" : "-f")
            .append(" -- \"$cur\")\n        return ;;\n");
    }
    for (const host::OptionText& option : options) {
        if (ValueOf(option) != Value::Choice) continue;
        script.append("    ").append(option.name).append(")\n");
        script.append("        mapfile -t COMPREPLY < <(compgen -W '")
            .append(Joined(Offered(option), " "))
            .append("' -- \"$cur\")\n        return ;;\n");
    }
    if (const std::string other = Pattern(options, Value::Other); !other.empty())
        script.append("    ").append(other).append(")\n        return ;;\n");
    script += "    esac\n";
    script.append("    mapfile -t COMPREPLY < <(compgen -W '")
        .append(names)
        .append("' -- \"$cur\")\n");
    script += "}\ncomplete -F _intro intro\n";
    return script;
}

std::string ZshCompletion(std::span<const host::OptionText> options) {
    std::string script =
        "#compdef intro\n"
        "# Tab completion of intro's options, made from its options table.\n"
        "_arguments \\\n";
    for (const host::OptionText& option : options) {
        const std::string description =
            std::string("[").append(ZshDescription(option.help)).append("]");
        std::string argument;
        switch (ValueOf(option)) {
            case Value::None:
                break;
            case Value::Directory:
                argument = ":directory:_files -/";
                break;
            case Value::File:
                argument = ":file:_files";
                break;
            case Value::Choice:
                argument = std::string(":value:(").append(Joined(Offered(option), " ")).append(")");
                break;
            case Value::Other:
                argument = std::string(":").append(option.value).append(": ");
                break;
        }
        // "--png=": the value after '=' or in the next word, as the program takes it.
        const std::string equals = option.value.empty() ? "" : "=";
        script.append("    '").append(option.name).append(equals).append(description);
        script.append(argument).append("' \\\n");
        if (!option.alias.empty()) {
            script.append("    '").append(option.alias).append(description);
            script.append(argument).append("' \\\n");
        }
    }
    script.resize(script.size() - 3);
    script += "\n";
    return script;
}

}  // namespace tools
