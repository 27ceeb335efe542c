// Generates the built-in module from score.txt and the synthesised instruments; for review it
// writes the module as intro.s3m, which a tracker can open.
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/asset_tool.h"
#include "intro/assets/module.h"
#include "module/s3m_writer.h"
#include "module/samples.h"
#include "module/score.h"

namespace {

// The show declares the module's size, so the bytes are padded out to it.
std::vector<uint8_t> BuildModule() {
    std::vector<uint8_t> bytes =
        tools::WriteS3m(tools::ReadScore(MODULE_SCORE_PATH), tools::MakeSamples());
    if (bytes.size() > intro::BuiltInModuleSize)
        throw std::runtime_error("the module takes " + std::to_string(bytes.size()) +
                                 " bytes, more than the " +
                                 std::to_string(intro::BuiltInModuleSize) + " the show declares");
    bytes.resize(intro::BuiltInModuleSize, 0);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool review = argc == 3 && std::string(argv[1]) == "--png";
    return tools::RunAssetTool(argc, argv, [&] {
        tools::AssetOutput out;
        out.header = "intro/assets/module.h";
        out.arrays.push_back({"BuiltInModule", BuildModule()});
        if (review) {
            const std::string path = std::string(argv[2]) + "/intro.s3m";
            std::ofstream file(path, std::ios::binary);
            const std::vector<uint8_t>& bytes = out.arrays.back().bytes;
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            if (!file) throw std::runtime_error("cannot write " + path);
        }
        return out;
    });
}
