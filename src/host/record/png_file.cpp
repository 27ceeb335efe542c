// PNG writing through libpng; errors come back as text, never as a longjmp into the caller.
#include "host/record/png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "host/record/write_error.h"
#include "host/shared/dac_colour.h"

namespace host {
namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
}

// A chunk is its data's length, its type, the data and the CRC of type and data: OpenChunk
// leaves room for the length, the data is appended, and CloseChunk fills in the length and
// appends the CRC.
void CloseChunk(std::vector<uint8_t>& out, size_t type_at) {
    const size_t length = out.size() - type_at - 4;
    for (int i = 0; i < 4; ++i)
        out[type_at - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    PutWord(out, libdeflate_crc32(0, &out[type_at], length + 4));
}

size_t OpenChunk(std::vector<uint8_t>& out, const char (&type)[5]) {
    PutWord(out, 0);
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    return at;
}

// A file cut short (a full disk) would stay behind as one that no viewer opens: it goes, but a
// symbolic link that led to it stays, as the user made it.
void RemoveCutShort(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    std::filesystem::remove(ec ? std::filesystem::path(path) : target, ec);
}

// The fastest: the frames' long runs of one index deflate well even so, at several times the
// speed of the default.
constexpr int kDeflateLevel = 1;

// libpng's errors come back through setjmp, its words unprinted: the caller says why.
void QuietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

PalettePngEncoder::PalettePngEncoder() : compressor_(libdeflate_alloc_compressor(kDeflateLevel)) {
    if (!compressor_) throw std::bad_alloc();
}

PalettePngEncoder::~PalettePngEncoder() {
    libdeflate_free_compressor(compressor_);
}

void PalettePngEncoder::Encode(int width, int height, std::span<const uint8_t> indices,
                               std::span<const uint8_t> dac, std::vector<uint8_t>& png) {
    Deflate(width, height, indices, stream_);
    Assemble(width, height, dac, stream_, png);
}

void PalettePngEncoder::Deflate(int width, int height, std::span<const uint8_t> indices,
                                std::vector<uint8_t>& stream) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    rows_.resize(h * (w + 1));
    for (size_t y = 0; y < h; ++y) {
        rows_[y * (w + 1)] = 0;
        std::copy_n(&indices[y * w], w, &rows_[y * (w + 1) + 1]);
    }
    stream.resize(libdeflate_zlib_compress_bound(compressor_, rows_.size()));
    // The bound is room enough for any input, so the stream always fits.
    stream.resize(libdeflate_zlib_compress(compressor_, rows_.data(), rows_.size(), stream.data(),
                                           stream.size()));
}

void PalettePngEncoder::Assemble(int width, int height, std::span<const uint8_t> dac,
                                 std::span<const uint8_t> stream, std::vector<uint8_t>& png) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.assign(std::begin(kSignature), std::end(kSignature));
    size_t chunk = OpenChunk(png, "IHDR");
    PutWord(png, static_cast<uint32_t>(width));
    PutWord(png, static_cast<uint32_t>(height));
    // 8 bits, colour type 3 (palette), deflate, filtering by row, no interlace.
    png.insert(png.end(), {8, 3, 0, 0, 0});
    CloseChunk(png, chunk);
    chunk = OpenChunk(png, "PLTE");
    for (size_t i = 0; i < 768; ++i)
        png.push_back(DacTo8(dac[i]));
    CloseChunk(png, chunk);
    chunk = OpenChunk(png, "IDAT");
    png.insert(png.end(), stream.begin(), stream.end());
    CloseChunk(png, chunk);
    CloseChunk(png, OpenChunk(png, "IEND"));
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = CannotWrite(path, errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int reason = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        RemoveCutShort(path);
        error = CannotWrite(path, reason);
    }
    return ok;
}

bool WritePalettePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint8_t> dac,
                     std::string& error) {
    if (indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height) ||
        dac.size() < 768) {
        error = "image data is smaller than its size";
        return false;
    }
    std::vector<uint8_t> png;
    PalettePngEncoder().Encode(width, height, indices, dac, png);
    return WriteFileBytes(path, png, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 std::string& error) {
    if (rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        error = "image data is smaller than its size";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = CannotWrite(path, errno);
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    int reason = ok ? 0 : ENOMEM;
    if (ok) {
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
                rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
        }
        if (setjmp(png_jmpbuf(png))) {
            // The write that failed set errno (a full disk's ENOSPC).
            ok = false;
            reason = errno;
        } else {
            png_init_io(png, file);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // What stdio still held goes out here, and may be what does not fit.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        RemoveCutShort(path);
        error = reason != 0 ? CannotWrite(path, reason) : "cannot write " + path;
    }
    return ok;
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint8_t> dac,
                     std::string& error) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (indices.size() < count || dac.size() < 768) {
        error = "image data is smaller than its size";
        return false;
    }
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c)
            rgb[i * 3 + c] = DacTo8(dac[indices[i] * 3u + c]);
    }
    return WriteRgbPng(path, width, height, rgb, error);
}

}  // namespace host
