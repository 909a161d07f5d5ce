#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/HostSide.h"
#include "host/ProcessCall.h"
#include "tests/support/LoadedLibrary.h"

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

// What only a request or the OpenGL overlay needs: none of it is loaded before either is used.
const char* const kLoadedOnFirstUse[] = {"libcurl", "libGLEW", "libEGL", "libGLU", "libOpenGL", "libGL.so"};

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

}  // namespace
