#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/HostSide.h"
#include "host/ProcessCall.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The shared objects of this process whose path names `part`.
std::vector<std::string> LoadedObjectsNaming(const std::string& part)
{
    struct Search {
        std::string part;
        std::vector<std::string> found;
    } search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find(s->part) != std::string::npos)
                s->found.push_back(name);
            return 0;
        },
        &search);
    return search.found;
}

// What only a request, the OpenGL overlay or the editor needs: none of it is loaded before one of
// them is used. (This program links the X11 libraries itself, for its X11 tests: those are checked
// on pellux-host below.)
const char* const kLoadedOnFirstUse[] = {"libcurl",  "libGLEW",  "libEGL",        "libGLU",   "libOpenGL",
                                         "libGL.so", "libcairo", "libfontconfig", "libicuuc", "libpixman"};

// [child process] Exits with 0 when a block went through an instance of the library and nothing
// of kLoadedOnFirstUse is loaded then, with 1 when something is (named on stderr), with 2 when the
// block failed.
[[noreturn]] void ProcessAndLookForLibrariesOfFirstUse()
{
    Host::HostSide host;
    const auto instance = PluginTest::MakeLibraryInstance(host);
    std::vector<float> left(512, 0.25f), right(512, -0.25f);
    float* channels[] = {left.data(), right.data()};
    Host::ProcessCall call;
    const bool processed = instance != nullptr && call.Run(*instance, 512, channels, 2, 0) == 0;
    bool loaded = false;
    for (const char* part : kLoadedOnFirstUse) {
        for (const std::string& name : LoadedObjectsNaming(part)) {
            std::fprintf(stderr, "loaded: %s\n", name.c_str());
            loaded = true;
        }
    }
    std::_Exit(!processed ? 2 : loaded ? 1 : 0);
}

// A host that loads the library, makes an instance and processes a block has loaded neither the
// network library (libcurl and its twenty-odd dependencies) nor the OpenGL ones: they come with
// the first request and the first overlay. In a process of its own, since other tests of this
// program make requests and open editors.
TEST(LibraryFootprint, ProcessingLoadsNoNetworkOrOpenGLLibrary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ProcessAndLookForLibrariesOfFirstUse(), testing::ExitedWithCode(0), "");
}

// The file names of the libraries that the library and pellux-host open at their first call.
std::vector<std::string> LibrariesOfFirstCall()
{
    std::vector<std::string> names;
    std::istringstream list(QX_LAZY_SONAMES);
    for (std::string name; std::getline(list, name, ':');) {
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// A folder that stands first on the loader's path with a file that is no library under each of
// `names`: a program run with it that loads one of them fails to.
std::string HideLibraries(const TestSupport::ScratchFolder& folder, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        std::ofstream(folder.File(name)) << "no library\n";
    return "LD_LIBRARY_PATH=" + folder.Path().string();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// pellux-host process does without every library of the editor: with all of them made unloadable
// it processes as before, byte for byte. Its editor does not: each command that needs one of them
// ends with the loader's message naming the library and an exit code, not a signal. Without ICU,
// which only the library's editor calls, the program's own check passes and the library refuses
// the editor selector itself.
TEST(LibraryFootprint, ProcessNeedsNoLibraryOfTheEditorAndTheEditorSaysWhichIsMissing)
{
    const std::vector<std::string> all = LibrariesOfFirstCall();
    if (all.empty())
        GTEST_SKIP() << "this build links the editor's libraries as usual (QX_LAZY_LIBRARIES is off)";
    std::string icu;
    for (const std::string& name : all) {
        if (name.rfind("libicuuc.so", 0) == 0)
            icu = name;
    }
    ASSERT_FALSE(icu.empty());

    TestSupport::ScratchFolder scratch("qx-footprint");
    const std::string input = scratch.File("in.wav").string();
    ASSERT_EQ(HostTest::RunProgram(QX_TEST_SIGNAL, {input, "0.2"}).exitCode, 0);
    const std::string expected = scratch.File("expected.wav").string();
    const HostTest::Outcome plain = HostTest::RunHost({"process", input, expected, "--set", "Width=50"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    TestSupport::ScratchFolder hideAll("qx-footprint-all");
    TestSupport::ScratchFolder hideIcu("qx-footprint-icu");
    const std::string withoutAny = HideLibraries(hideAll, all);
    const std::string withoutIcu = HideLibraries(hideIcu, {icu});
    {
        SCOPED_TRACE("process without the editor's libraries");
        const std::string output = scratch.File("out.wav").string();
        const HostTest::Outcome run =
            HostTest::RunProgram(QX_PELLUX_HOST, {"process", input, output, "--set", "Width=50"}, "", {withoutAny});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string written = ReadFile(output), reference = ReadFile(expected);
        const size_t data = reference.find("data");
        ASSERT_NE(data, std::string::npos);
        EXPECT_EQ(written.substr(std::min(data, written.size())), reference.substr(data));
    }

    struct Case {
        const char* what;
        bool png;
        std::string environment;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"headless editor without any", true, withoutAny, 2, "pellux-host: the editor cannot start: "},
        {"editor window without any", false, withoutAny, 2, "pellux-host: the editor cannot start: "},
        {"headless editor without ICU", true, withoutIcu, 1,
         "PelluxImager: the editor cannot open: " + icu + " cannot be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = scratch.File("editor.png").string();
        const std::vector<std::string> arguments = c.png ? std::vector<std::string>{"editor", "--png", picture, input}
                                                         : std::vector<std::string>{"editor", input};
        const HostTest::Outcome run = HostTest::RunProgram(QX_PELLUX_HOST, arguments, "", {c.environment});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("cannot be loaded"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(scratch.File("editor.png")));
    }
}

// A build that links FFTW from its archives carries it inside the library (and pellux-host):
// `process` runs as before, byte for byte, with every shared FFTW library made unloadable, so
// the loader neither opens nor binds any of them at start-up.
TEST(LibraryFootprint, ProcessNeedsNoSharedFFTWWhenItIsLinkedIn)
{
    if (!QX_FFTW_LINKED_IN)
        GTEST_SKIP() << "this build links the shared FFTW libraries (QX_STATIC_FFTW is off or finds no archives)";
    TestSupport::ScratchFolder scratch("qx-footprint-fftw");
    const std::string input = scratch.File("in.wav").string();
    ASSERT_EQ(HostTest::RunProgram(QX_TEST_SIGNAL, {input, "0.2"}).exitCode, 0);
    TestSupport::ScratchFolder hidden("qx-footprint-nofftw");
    const std::string withoutFFTW = HideLibraries(
        hidden, {"libfftw3f.so.3", "libfftw3.so.3", "libfftw3f_threads.so.3", "libfftw3_threads.so.3"});
    // The digital crossover is the one that plans its transforms while the instance is made.
    for (const char* type : {"0", "1", "2"}) {
        SCOPED_TRACE(type);
        const std::vector<std::string> settings = {"--set", "Width=50", "--set", std::string("Crossover Type=") + type};
        std::vector<std::string> plainArguments = {"process", input, scratch.File("expected.wav").string()};
        plainArguments.insert(plainArguments.end(), settings.begin(), settings.end());
        const HostTest::Outcome plain = HostTest::RunHost(plainArguments);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        std::vector<std::string> arguments = {"process", input, scratch.File("out.wav").string()};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const HostTest::Outcome run = HostTest::RunProgram(QX_PELLUX_HOST, arguments, "", {withoutFFTW});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string written = ReadFile(scratch.File("out.wav")), reference = ReadFile(scratch.File("expected.wav"));
        const size_t data = reference.find("data");
        ASSERT_NE(data, std::string::npos);
        EXPECT_EQ(written.substr(std::min(data, written.size())), reference.substr(data));
    }
}

}  // namespace
