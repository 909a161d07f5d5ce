#include "platform/win/SharedObject.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/win/Timer.h"
#include "platform/win/WindowSystem.h"
#include "tests/support/ScratchFolder.h"

namespace {

// What a program offers: its own layout, or one of another revision's.
struct OfferCase {
    const char* name;
    int64_t versionChange;
    int64_t sizeChange;
    bool withObject;
    bool taken;
};

constexpr OfferCase kOfferCases[] = {
    {"the same layout is taken", 0, 0, true, true},
    {"another revision's version is refused", 1, 0, true, false},
    {"an older revision's version is refused", -1, 0, true, false},
    {"another size is refused", 0, 8, true, false},
    {"a smaller size is refused", 0, -8, true, false},
    {"an offer without an object is none", 0, 0, false, false},
};

TEST(SharedObjectTest, AnOfferIsTakenOnlyWithTheSameVersionAndSize)
{
    constexpr uint32_t kVersion = 7;
    constexpr size_t kSize = 64;
    int object = 0;
    for (const OfferCase& c : kOfferCases) {
        SCOPED_TRACE(c.name);
        const Win::SharedObjectOffer offer{static_cast<uint32_t>(kVersion + c.versionChange),
                                           static_cast<uint32_t>(kSize + c.sizeChange),
                                           c.withObject ? &object : nullptr};
        EXPECT_EQ(Win::AcceptOffer(&offer, kVersion, kSize), c.taken ? &object : nullptr);
    }
    EXPECT_EQ(Win::AcceptOffer(nullptr, kVersion, kSize), nullptr);
    EXPECT_EQ(Win::FindSharedObject("QxNoProgramExportsThis", kVersion, kSize), nullptr);
}

// A library built from the same sources, loaded fresh for each offer of a stand-in program: it
// takes the program's window system and timers when the layouts agree, and otherwise keeps its own
// instead of reading the program's objects as its own layout. The offered objects are never read
// here, only their addresses compared.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    void* Object(const char* getter) const
    {
        const auto get = reinterpret_cast<void* (*)()>(dlsym(handle_, getter));
        return get != nullptr ? get() : nullptr;
    }

private:
    void* handle_;
};

TEST(SharedObjectTest, ALibraryRefusesTheProgramsObjectsOfAnotherRevision)
{
    void* const program = dlopen(QX_FOREIGN_OFFER, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(program, nullptr) << dlerror();
    const auto setOffer = reinterpret_cast<void (*)(uint32_t, uint32_t, void*)>(dlsym(program, "QxSetForeignOffer"));
    ASSERT_NE(setOffer, nullptr);

    struct Shared {
        const char* getter;
        uint32_t version;
        size_t size;
    };
    const Shared kShared[] = {
        {"QxModuleWindowSystem", Win::WindowSystem::kLayoutVersion, sizeof(Win::WindowSystem)},
        {"QxModuleTimers", Win::TimerRegistry::kLayoutVersion, sizeof(Win::TimerRegistry)},
    };
    alignas(64) static unsigned char programObject[1];
    const TestSupport::ScratchFolder folder("qx-shared-object");
    int copies = 0;
    for (const Shared& shared : kShared) {
        SCOPED_TRACE(shared.getter);
        for (const OfferCase& c : kOfferCases) {
            SCOPED_TRACE(c.name);
            setOffer(static_cast<uint32_t>(shared.version + c.versionChange),
                     static_cast<uint32_t>(static_cast<int64_t>(shared.size) + c.sizeChange),
                     c.withObject ? programObject : nullptr);
            // A copy of its own, so that its objects are looked up anew.
            const std::string path = (folder.Path() / ("module" + std::to_string(copies++) + ".so")).string();
            std::filesystem::copy_file(QX_WINDOW_SYSTEM_MODULE, path);
            const LoadedModule module(path);
            ASSERT_TRUE(module.Loaded()) << dlerror();
            void* const taken = module.Object(shared.getter);
            ASSERT_NE(taken, nullptr);
            EXPECT_EQ(taken == programObject, c.taken);
        }
    }
    setOffer(0, 0, nullptr);
    dlclose(program);
}

}  // namespace
