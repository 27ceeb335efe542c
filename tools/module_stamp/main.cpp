// module_stamp MODULE STRIPPED OUTPUT.cpp: writes the source of kVideoModuleStamps, the size
// and digest of each of the two files.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <vector>

#include "host/shared/frame_hash.h"

// Turns each input, read whole in argument order, into one row of a generated array, so row 0 is
// MODULE and row 1 STRIPPED; bad usage exits with 2, a file error with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: module_stamp MODULE STRIPPED OUTPUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/module_stamp at build time.\n");
    std::fprintf(out, "#include \"host/video/video_loader.h\"\n\nnamespace host {\n\n");
    std::fprintf(out, "const ModuleStamp kVideoModuleStamps[kVideoModuleStampCount] = {\n");
    for (int i = 1; i <= 2; ++i) {
        // Opening at the end lets tellg give the size before the rewind.
        std::ifstream file(argv[i], std::ios::binary | std::ios::ate);
        std::vector<uint8_t> bytes(file ? static_cast<size_t>(file.tellg()) : 0);
        file.seekg(0);
        // Reading zero bytes succeeds, so an empty file needs its own test.
        if (!file.read(reinterpret_cast<char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size())) ||
            bytes.empty()) {
            std::fprintf(stderr, "module_stamp: cannot read %s\n", argv[i]);
            return 1;
        }
        std::fprintf(out, "    {%zu, 0x%016" PRIx64 "},\n", bytes.size(), host::Fnv1a(bytes));
    }
    std::fprintf(out, "};\n\n}  // namespace host\n");
    // Buffered text may reach the disk only here, so a full disk can first show in fclose.
    return std::fclose(out) == 0 ? 0 : 1;
}
