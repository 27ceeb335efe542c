// Builds the 8x16 text-mode font of the host: the glyphs of Debian's Lat15-VGA16 console
// font, found through its Unicode table and laid out in code page 437 order, as a VGA's ROM
// font holds them.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/asset_tool.h"

namespace {

constexpr const char* kFontPath = CONSOLE_FONT_PATH;
constexpr int kGlyphs = 256;
constexpr int kGlyphHeight = 16;

// PSF version 1: a 4-byte header, then the glyphs, then (mode bit 1) a Unicode table: for each
// glyph, 16-bit code points ended by FFFFh, with FFFEh starting sequences we do not need.
constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint16_t kTableSeparator = 0xFFFF;
constexpr uint16_t kTableSequence = 0xFFFE;
constexpr uint16_t kReplacement = 0xFFFD;

// The character each code page 437 byte stands for on a PC's screen.
constexpr std::array<uint16_t, kGlyphs> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20h: ASCII
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h: boxes
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h: Greek, maths
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

std::vector<uint8_t> ReadGzip(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        throw std::runtime_error(std::string("cannot open ") + path +
                                 " (install the package console-setup-linux)");
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4096> chunk;
    int got = 0;
    while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    gzclose(file);
    if (got < 0) throw std::runtime_error(std::string("cannot decompress ") + path);
    return bytes;
}

tools::AssetOutput MakeConsoleFont() {
    const std::vector<uint8_t> psf = ReadGzip(kFontPath);
    if (psf.size() < 4 || psf[0] != kPsf1Magic0 || psf[1] != kPsf1Magic1) {
        throw std::runtime_error(std::string(kFontPath) + " is not a PSF1 font");
    }
    const uint8_t mode = psf[2];
    const int height = psf[3];
    const int count = (mode & kPsf1Mode512) ? 512 : 256;
    if (height != kGlyphHeight || !(mode & kPsf1ModeHasTable)) {
        throw std::runtime_error(std::string(kFontPath) +
                                 " is not an 8x16 font with a Unicode table");
    }
    const size_t glyph_bytes = static_cast<size_t>(count) * kGlyphHeight;
    if (psf.size() < 4 + glyph_bytes) throw std::runtime_error("the font's glyphs are cut short");

    // The Unicode table: code point -> the first glyph that shows it.
    std::map<uint16_t, int> glyph_of;
    size_t at = 4 + glyph_bytes;
    for (int glyph = 0; glyph < count && at + 1 < psf.size(); ++glyph) {
        bool in_sequence = false;
        for (; at + 1 < psf.size(); at += 2) {
            const auto code = static_cast<uint16_t>(psf[at] | psf[at + 1] << 8);
            if (code == kTableSeparator) break;
            if (code == kTableSequence) in_sequence = true;
            if (!in_sequence) glyph_of.emplace(code, glyph);
        }
        at += 2;
    }

    const auto replacement = glyph_of.count(kReplacement) ? glyph_of[kReplacement]
                                                          : glyph_of.at(static_cast<uint16_t>('?'));
    std::vector<uint8_t> font(static_cast<size_t>(kGlyphs) * kGlyphHeight, 0);
    for (int c = 0; c < kGlyphs; ++c) {
        // Byte 00h is an empty cell on a PC, not a missing character.
        if (kCodePage437[static_cast<size_t>(c)] == 0) continue;
        const auto found = glyph_of.find(kCodePage437[static_cast<size_t>(c)]);
        const int glyph = found != glyph_of.end() ? found->second : replacement;
        for (int row = 0; row < kGlyphHeight; ++row) {
            font[static_cast<size_t>(c * kGlyphHeight + row)] =
                psf[4 + static_cast<size_t>(glyph * kGlyphHeight + row)];
        }
    }

    // Review sheet: the 256 characters in a 16 x 16 grid, light grey on blue.
    tools::ReviewImage sheet;
    sheet.file_name = "console_font.png";
    sheet.width = 16 * 8;
    sheet.height = 16 * kGlyphHeight;
    sheet.zoom = 3;
    sheet.indices.resize(static_cast<size_t>(sheet.width * sheet.height));
    for (int c = 0; c < kGlyphs; ++c) {
        for (int row = 0; row < kGlyphHeight; ++row) {
            const uint8_t bits = font[static_cast<size_t>(c * kGlyphHeight + row)];
            for (int bit = 0; bit < 8; ++bit) {
                const int x = (c % 16) * 8 + bit;
                const int y = (c / 16) * kGlyphHeight + row;
                sheet.indices[static_cast<size_t>(y * sheet.width + x)] =
                    (bits & (0x80 >> bit)) ? 1 : 0;
            }
        }
    }
    sheet.palette.assign(768, 0);
    sheet.palette[2] = 0x2A;                                        // entry 0: blue
    sheet.palette[3] = sheet.palette[4] = sheet.palette[5] = 0x2A;  // entry 1: light grey

    tools::AssetOutput out;
    out.header = "host/shared/console_font.h";
    out.name_space = "host";
    out.arrays.push_back({"ConsoleFont", font});
    out.images.push_back(std::move(sheet));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunAssetTool(argc, argv, MakeConsoleFont);
}
