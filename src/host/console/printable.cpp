// UTF-8 is checked as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
#include "host/console/printable.h"

#include <cstdint>
#include <cstdio>

namespace host {
namespace {

uint8_t Byte(std::string_view text, size_t i) {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

bool Continuation(uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at `i`, or 0.
size_t SequenceAt(std::string_view text, size_t i) {
    const uint8_t lead = Byte(text, i);
    const uint8_t second = Byte(text, i + 1);
    // The second byte's range depends on the lead: that is what rules out overlong forms,
    // surrogates and code points past U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (!Continuation(Byte(text, i + k))) return 0;
    }
    return length;
}

void Escape(uint8_t byte, std::string& shown) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = Byte(text, i);
        if (c == '\r' || c == '\n' || c == '\t') {
            shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            Escape(c, shown);
            ++i;
        } else if (c < 0x80) {
            shown += static_cast<char>(c);
            ++i;
        } else if (const size_t length = SequenceAt(text, i); length == 0) {
            Escape(c, shown);
            ++i;
        } else if (c == 0xC2 && Byte(text, i + 1) <= 0x9F) {  // a C1 control
            Escape(c, shown);
            Escape(Byte(text, i + 1), shown);
            i += 2;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}

std::string ShownControls(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if ((byte >= 0x20 && byte != 0x7F) || c == '\a' || c == '\b' || c == '\t' || c == '\n' ||
            c == '\r') {
            shown += c;
        } else {
            // Caret notation: the control's code with bit 6 flipped, 1Bh as '[', 7Fh as '?'.
            shown += '^';
            shown += static_cast<char>(byte ^ 0x40);
        }
    }
    return shown;
}

}  // namespace host
