// Reads the page's address as the command line reads its options, in the same words: an
// unknown parameter is named with the one it most likely meant, a value that no key and no
// name could be (a NUL, a character beyond ASCII) is refused, ?verify stands alone.
#include "web/address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "host/shared/effect_names.h"
#include "host/shared/option_values.h"

namespace web {
namespace {

constexpr std::array<std::string_view, 6> kParameters = {"keys",  "seed",  "from",
                                                         "frame", "study", "verify"};
// A name this few letters from a known one (or only in case apart) is a slip of that one.
constexpr size_t kMostSlips = 2;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As the browser's URLSearchParams decodes: '+' is a space, %XX a byte, a '%' without two hex
// digits after it stays as it is.
std::string Decode(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i] == '+' ? ' ' : text[i];
    }
    return decoded;
}

// Letters to change, add or take away to make `a` into `b`, case aside (Levenshtein).
size_t Slips(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

std::string Unknown(const std::string& name) {
    std::string_view nearest;
    size_t fewest = kMostSlips + 1;
    for (const std::string_view known : kParameters) {
        if (const size_t slips = Slips(name, known); slips < fewest) {
            fewest = slips;
            nearest = known;
        }
    }
    if (!nearest.empty()) {
        return "unknown parameter ?" + name + ": did you mean ?" + std::string(nearest) + "?";
    }
    return "unknown parameter ?" + name +
           ": the page takes ?keys, ?seed, ?from, ?frame, ?study and ?verify";
}

// "" when `text`, a name or a value of parameter `name`, is one the page can take.
std::string Unreadable(const std::string& name, const std::string& text) {
    if (text.find('\0') != std::string::npos) return "?" + name + " cannot hold a NUL (%00)";
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        return "?" + name + " takes ASCII characters only, not " + text;
    return "";
}

}  // namespace

Address ParseAddress(std::string_view query) {
    Address address;
    auto fail = [&address](std::string reason) {
        address.error = std::move(reason);
        return address;
    };
    std::vector<std::string> given;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string name = Decode(pair.substr(0, eq));
        const bool has_value = eq != std::string_view::npos;
        const std::string value = has_value ? Decode(pair.substr(eq + 1)) : "";
        if (std::string reason = Unreadable(name, name); !reason.empty()) return fail(reason);
        if (std::find(kParameters.begin(), kParameters.end(), name) == kParameters.end())
            return fail(Unknown(name));
        if (std::string reason = Unreadable(name, value); !reason.empty()) return fail(reason);
        const std::string not_value = value.empty() ? "" : ", not " + value;
        if (name == "keys") {
            address.keys = host::UnescapeKeys(value);
        } else if (name == "seed") {
            address.seed = host::ParseSeed(value);
            if (!address.seed) return fail("?seed needs a whole number" + not_value);
        } else if (name == "from") {
            address.from.clear();
            std::string known;
            for (const std::string_view effect : host::kEffectNames) {
                if (effect == host::EffectName(value)) address.from = effect;
                known += (known.empty() ? "" : ", ") + std::string(effect);
            }
            if (address.from.empty()) return fail("?from needs one of " + known + not_value);
        } else if (name == "frame") {
            // A frame number is a seed's kind of number: whole, and within 32 bits.
            const std::optional<uint32_t> frame = host::ParseSeed(value);
            if (!frame) return fail("?frame needs a frame number" + not_value);
            address.frame = *frame;
        } else if (name == "study") {
            if (has_value) return fail("?study takes no value");
            address.study = true;
        } else {
            if (has_value) return fail("?verify takes no value");
            address.verify = true;
        }
        given.push_back(name);
    }
    // ?verify plays shows of its own: a parameter beside it would be ignored without a word.
    if (address.verify) {
        for (const std::string& name : given) {
            if (name != "verify") return fail("?verify takes no other parameter, not ?" + name);
        }
    }
    return address;
}

}  // namespace web
