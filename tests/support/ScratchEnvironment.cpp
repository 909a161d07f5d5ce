// Gives every test program and benchmark a home of its own before anything else in it runs: HOME,
// the XDG configuration, data, state, cache and runtime folders and the registry's folder all
// point into one scratch folder, so that nothing a test or a benchmark does reads or changes the
// settings, caches or meeting folders of the person who runs it, and parallel programs never meet
// each other's instances. The folder goes when the program ends normally.
//
// The processes a program starts (peers, the command-line host, a host under test) inherit its
// environment and so share its home. A program started that way that links this file too keeps
// the home it was given instead of making another.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "tests/support/ScratchFolder.h"

namespace {

// Set to the scratch folder by the program that made it.
constexpr const char* kMarker = "QX_SCRATCH_HOME";

class ScratchEnvironment {
public:
    ScratchEnvironment()
    {
        if (const char* given = ::getenv(kMarker); given != nullptr && std::filesystem::is_directory(given))
            return;
        // An X display's cookie stays where the runner's own home keeps it.
        if (const char* home = ::getenv("HOME"); home != nullptr && ::getenv("XAUTHORITY") == nullptr) {
            const std::filesystem::path cookie = std::filesystem::path(home) / ".Xauthority";
            std::error_code ignored;
            if (std::filesystem::exists(cookie, ignored))
                ::setenv("XAUTHORITY", cookie.c_str(), 1);
        }
        try {
            folder_.emplace("qx-home");
            const std::filesystem::path home = folder_->File("home");
            Point("HOME", home);
            Point("XDG_CONFIG_HOME", home / ".config");
            Point("XDG_DATA_HOME", home / ".local/share");
            Point("XDG_STATE_HOME", home / ".local/state");
            Point("XDG_CACHE_HOME", home / ".cache");
            // The runtime folder is the user's alone, as the XDG rules ask.
            Point("XDG_RUNTIME_DIR", folder_->File("runtime"), 0700);
            Point("QX_REGISTRY_FOLDER", folder_->File("registry"));
            ::setenv(kMarker, folder_->Path().c_str(), 1);
        } catch (...) {
            // Never fall back to the runner's own folders: paths that cannot exist refuse writes.
            for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                     "XDG_RUNTIME_DIR", "QX_REGISTRY_FOLDER"})
                ::setenv(name, "/dev/null/qx-home", 1);
        }
    }

private:
    static void Point(const char* name, const std::filesystem::path& folder, mode_t mode = 0755)
    {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), mode);
        ::setenv(name, folder.c_str(), 1);
    }

    std::optional<TestSupport::ScratchFolder> folder_;
};

// Before every other static object of the program, some of which read the environment.
__attribute__((init_priority(101))) const ScratchEnvironment environment;

}  // namespace
