/*
 * Checks how the path of the messaging library is chosen, that the built library supplies its
 * functions, and that one load serves the whole process. The path cases hand a fake registry, an
 * optional caller's path and an install folder to ResolvePath and compare plain strings, so
 * nothing is loaded there. The sharing cases go through Plexhub::Registry instead, where the
 * outcome of the first construction decides what later ones get, so the order of construction is
 * what they test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "context/messaging/Plexhub.h"
#include "platform/registry/Registry.h"
#include "tests/support/FakeRegistry.h"

namespace {

const char* const kKey = "SOFTWARE\\Tavrion\\Plexhub3";

// The full path expected whenever the folder rather than the file is given; it assumes the library
// lies in an x64 subfolder of the install folder.
std::string Installed()
{
    return std::string(QX_DATAMUX_INSTALL) + "/x64/" + Plexhub::kLibraryFileName;
}

TEST(PlexhubLibrary, PathComesFromTheCallerTheRegistryOrTheInstallFolder)
{
    // Stops here if the build has not put the file in place, since the cases that expect this path
    // would then fail for a reason unrelated to the order of precedence.
    ASSERT_TRUE(std::filesystem::is_regular_file(Installed())) << "the build puts the library beside the plug-in";
    const std::string bare = Plexhub::kLibraryFileName;
    struct Case {
        const char* what;
        std::optional<std::string> caller;
        std::optional<std::string> registered;
        std::string installFolder;
        std::string expected;
    };
    // The sources are not tried one after another until a file is found. A caller's path settles
    // the matter even when empty or missing, and so does a registered folder without the library:
    // both give the bare file name although a later source is good. An empty registry value counts
    // as no value and lets the install folder through.
    const Case cases[] = {
        {"caller's file", QX_DATAMUX_LIBRARY, QX_DATAMUX_INSTALL, "", QX_DATAMUX_LIBRARY},
        {"caller's empty path", "", QX_DATAMUX_INSTALL, "", bare},
        {"caller's missing file", "/nonexistent/lib.so", QX_DATAMUX_INSTALL, "", bare},
        {"registered folder", std::nullopt, QX_DATAMUX_INSTALL, "/nonexistent", Installed()},
        {"registered folder with separator", std::nullopt, std::string(QX_DATAMUX_INSTALL) + "/", "", Installed()},
        {"registered folder without the library", std::nullopt, "/nonexistent", QX_DATAMUX_INSTALL, bare},
        {"empty value", std::nullopt, "", QX_DATAMUX_INSTALL, Installed()},
        {"no value", std::nullopt, std::nullopt, QX_DATAMUX_INSTALL, Installed()},
        {"nothing anywhere", std::nullopt, std::nullopt, "/nonexistent", bare},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_shared<TestSupport::FakeRegistry>();
        // With no registered text the value is not written at all, which keeps "no value" distinct
        // from "empty value".
        if (c.registered)
            Util::ConfigFile(kKey, store).SetString("SharedLibraryPath", c.registered->c_str());
        const std::optional<FilePath> caller =
            c.caller ? std::optional<FilePath>(FilePath(c.caller->c_str())) : std::nullopt;
        const String resolved = Plexhub::Library::ResolvePath(caller, *store, c.installFolder.c_str());
        EXPECT_EQ(resolved.Bytes(), c.expected);
    }
}

TEST(PlexhubLibrary, ResolvesEveryFunctionOfTheBuiltLibrary)
{
    const Plexhub::Library library{String(QX_DATAMUX_LIBRARY)};
    ASSERT_TRUE(library.IsLoaded());
    const Plexhub::Functions& f = library.Get();
    // Function pointers of different types are cast to one pointer type so that a single loop can
    // test them. A function added to Plexhub::Functions is covered once it is listed here too.
    const void* resolved[] = {
        reinterpret_cast<const void*>(f.createRegistry),  reinterpret_cast<const void*>(f.registerSource),
        reinterpret_cast<const void*>(f.registerSink),    reinterpret_cast<const void*>(f.getSources),
        reinterpret_cast<const void*>(f.subscribe),       reinterpret_cast<const void*>(f.getDataInput),
        reinterpret_cast<const void*>(f.postMessageData), reinterpret_cast<const void*>(f.postAudioData),
        reinterpret_cast<const void*>(f.unregisterSink),  reinterpret_cast<const void*>(f.unregisterSource),
        reinterpret_cast<const void*>(f.getSamplingRate), reinterpret_cast<const void*>(f.getChannelCount),
        reinterpret_cast<const void*>(f.getProperties),   reinterpret_cast<const void*>(f.setProperty),
        reinterpret_cast<const void*>(f.postSettle),      reinterpret_cast<const void*>(f.unsubscribe),
    };
    for (const void* function : resolved)
        EXPECT_NE(function, nullptr);
    // A file that is not there gives an object that reports itself as not loaded; the constructor
    // does not throw.
    EXPECT_FALSE(Plexhub::Library(String("/nonexistent/lib.so")).IsLoaded());
}

// The process-wide library is loaded once; each case runs in a child process of its own, so that
// it is the first there.
class PlexhubSharedLibrary : public ::testing::Test {
protected:
    // The "threadsafe" style runs the test binary anew for the child instead of continuing from a
    // fork, so library state loaded earlier in the parent is not inherited.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PlexhubSharedLibrary, TheFirstRegistryLoadsThroughTheRegistryValue)
{
    // The checks are folded into the exit code because the parent sees the child's exit status,
    // not its expectations. The second registry names a missing file and must still share the
    // first one's handle.
    EXPECT_EXIT(
        {
            auto store = std::make_shared<TestSupport::FakeRegistry>();
            Util::ConfigFile(kKey, store).SetString("SharedLibraryPath", QX_DATAMUX_INSTALL);
            Registry::SetCurrentUser(store);
            const Plexhub::Registry first("TavrionDataMux", 1, std::nullopt);
            const Plexhub::Registry later("TavrionDataMux", 1, FilePath("/nonexistent/lib.so"));
            const bool ok =
                first.IsLoaded() && first.Handle() != nullptr && later.IsLoaded() && later.Handle() == first.Handle();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlexhubSharedLibrary, AFailedLoadIsReusedByLaterRegistries)
{
    // The reverse order: the registry value points to a good folder, but the first construction
    // has already failed with its own path, so the second must not load anything.
    EXPECT_EXIT(
        {
            auto store = std::make_shared<TestSupport::FakeRegistry>();
            Util::ConfigFile(kKey, store).SetString("SharedLibraryPath", QX_DATAMUX_INSTALL);
            Registry::SetCurrentUser(store);
            const Plexhub::Registry first("TavrionDataMux", 1, FilePath("/nonexistent/lib.so"));
            const Plexhub::Registry later("TavrionDataMux", 1, std::nullopt);
            std::exit(!first.IsLoaded() && !later.IsLoaded() && later.Handle() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
