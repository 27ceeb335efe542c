// The video libraries load only for --record, from the module beside the program or in the
// library folder of an installed one, and a module that is missing or not one is said in one
// line before the show.
#include "host/video/video_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/intro_process.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The dynamic loader lists what a program needs, as ldd shows it, when asked so.
TEST(VideoLoader, TheProgramNeedsNeitherFfmpegNorTheReferencePlayer) {
    const auto run = testing_support::RunProgram({"--version"},
                                                 [] { setenv("LD_TRACE_LOADED_OBJECTS", "1", 1); });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_NE(run.out.find("libc.so"), std::string::npos) << run.out;
    for (const char* library :
         {"libavcodec", "libavformat", "libavutil", "libswscale", "libopenmpt"})
        EXPECT_EQ(run.out.find(library), std::string::npos) << library << " in\n" << run.out;
}

// A copy of the program in a folder of its own: with no module, with a module cut short (which
// the loader would touch past its end: SIGBUS), with one of the right size but other bytes, and
// with a library that is not one, with a folder or a FIFO in its place (which reading would
// take for an endless file, or wait on for good). Each is said in one line before the show.
TEST(VideoLoader, AModuleThatCannotBeLoadedIsSaidBeforeTheShow) {
    const fs::path folder = testing_support::TempPath("loader");
    fs::create_directories(folder);
    const fs::path program = folder / "intro", module = folder / INTRO_VIDEO_MODULE;
    const fs::path built = fs::path(INTRO_PROGRAM).parent_path() / INTRO_VIDEO_MODULE;
    fs::copy_file(INTRO_PROGRAM, program);
    const fs::path video = folder / "show.mkv";
    std::string whole;
    {
        std::ifstream in(built, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string changed = whole;
    changed[changed.size() / 2] ^= 1;
    const struct {
        const char* what;
        // What lies where the module should; "-" for nothing, "/" a folder, "|" a FIFO.
        std::string bytes;
        std::string says;
    } cases[] = {
        {"missing", "-", "no " INTRO_VIDEO_MODULE " beside the program in "},
        {"cut short", whole.substr(0, whole.size() / 2),
         "the video module " + module.string() + " is damaged (" +
             std::to_string(whole.size() / 2) + " bytes where the build made " +
             std::to_string(whole.size()) + ")"},
        {"changed", changed, "is damaged (its bytes are not those the build made)"},
        {"empty", "\n", "is damaged"},
        {"a folder", "/", "the video module " + module.string() + " is not a file"},
        {"a FIFO", "|", "the video module " + module.string() + " is not a file"},
    };
    for (const auto& c : cases) {
        fs::remove(module);
        if (c.bytes == "/") {
            fs::create_directory(module);
        } else if (c.bytes == "|") {
            ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
        } else if (c.bytes != "-") {
            std::ofstream(module, std::ios::binary) << c.bytes;
        }
        const auto run = testing_support::RunProgramFile(
            program, {"--headless", "--keys", "y25", "--seed", "1", "--record", video});
        EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("intro: cannot load the video recorder: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.out, "");  // no question asked: the show never began
        EXPECT_FALSE(fs::exists(video));
    }
    fs::remove_all(folder);
}

// The module as a package strips it is the build's too.
TEST(VideoLoader, AStrippedModuleLoads) {
    const fs::path folder = testing_support::TempPath("stripped");
    fs::create_directories(folder);
    const fs::path program = folder / "intro", video = folder / "show.mkv";
    fs::copy_file(INTRO_PROGRAM, program);
    const std::string strip =
        INTRO_MODULE_STRIP " -o '" + (folder / INTRO_VIDEO_MODULE).string() + "' '" +
        (fs::path(INTRO_PROGRAM).parent_path() / INTRO_VIDEO_MODULE).string() + "'";
    ASSERT_EQ(std::system(strip.c_str()), 0);
    const auto run = testing_support::RunProgramFile(
        program, {"--headless", "--keys", "n", "--frames", "0-3", "--record", video.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_GT(fs::file_size(video), 0u);
    fs::remove_all(folder);
}

// An installed program, bin/intro, finds the module in lib/intro; one beside the program, even
// a broken one, comes first.
TEST(VideoLoader, AnInstalledProgramFindsTheModuleInItsLibraryFolder) {
    const fs::path root = testing_support::TempPath("installed");
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib/intro");
    const fs::path program = root / "bin/intro", video = root / "show.mkv";
    fs::copy_file(INTRO_PROGRAM, program);
    fs::copy_file(fs::path(INTRO_PROGRAM).parent_path() / INTRO_VIDEO_MODULE,
                  root / "lib/intro" / INTRO_VIDEO_MODULE);
    const std::vector<std::string> args = {"--headless", "--keys",   "n",  "--frames",
                                           "0-3",        "--record", video};
    auto run = testing_support::RunProgramFile(program, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_GT(fs::file_size(video), 0u);

    fs::remove(video);
    std::ofstream(root / "bin" / INTRO_VIDEO_MODULE).put('\n');
    run = testing_support::RunProgramFile(program, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
    fs::remove_all(root);
}

}  // namespace
}  // namespace host
