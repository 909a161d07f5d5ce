#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "platform/registry/FileStore.h"
#include "platform/registry/StoreText.h"
#include "platform/registry/Tree.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"

namespace {

namespace fs = std::filesystem;
using Host::ArgumentBlock;

constexpr uint32_t kEditor = HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand);
constexpr uint32_t kUI = HostProtocol::kUIThread;
constexpr size_t kEditorBlock = 80;
// The planted value every store of these tests holds beside what the instance writes.
// It sorts before the other key, so that a cut through the file's end leaves it whole.
constexpr const char* kPlantedKey = "Software\\Kept";
constexpr const char* kPlantedName = "Kept";

Registry::Data Dword(uint32_t value)
{
    return Registry::Data{Registry::kDword,
                          {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

std::string GoodStore()
{
    Registry::Tree tree;
    tree.Write(kPlantedKey, kPlantedName, Dword(5));
    tree.Write("Software\\Other", "Width", Dword(800));
    return Registry::StoreText::Write(tree);
}

// The settings file of this test program (the library reads the same folder), put in place by a
// case and removed after it with whatever was set aside beside it.
class HostileSettingsFile : public ::testing::Test {
protected:
    void TearDown() override { Clear(); }

    static fs::path Folder() { return Registry::FileStore::DefaultFolder(); }
    static fs::path StorePath() { return Folder() / Registry::FileStore::kFileName; }
    static void Clear()
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Folder(), error)) {
            if (entry.path().filename().string().rfind(Registry::FileStore::kFileName, 0) == 0)
                fs::remove_all(entry.path(), error);
        }
    }
    static void WriteStore(const std::string& text)
    {
        fs::create_directories(Folder());
        std::ofstream(StorePath(), std::ios::binary | std::ios::trunc) << text;
    }

    // An instance made, started, its editor opened and closed, and destroyed, as a host does;
    // what the library said on the error stream meanwhile.
    std::string RunInstance()
    {
        testing::internal::CaptureStderr();
        {
            std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host_);
            if (instance) {
                ArgumentBlock open(kEditorBlock);
                open.Put<uint32_t>(0, HostProtocol::kEditorOpen);
                EXPECT_EQ(instance->Call(kEditor, kUI, open.Data()), 0);
                ArgumentBlock close(kEditorBlock);
                close.Put<uint32_t>(0, HostProtocol::kEditorClose);
                EXPECT_EQ(instance->Call(kEditor, kUI, close.Data()), 0);
            }
        }
        return testing::internal::GetCapturedStderr();
    }

    Host::HostSide host_;
};

// Files that once crashed or froze every instance: each is met, the instance works, and what the
// user set is not silently lost.
TEST_F(HostileSettingsFile, InstancesAndEditorsGoThroughEveryKindOfBadFile)
{
    const std::string good = GoodStore();
    const std::string deepKey = [] {
        std::string text = "QxRegistry 1\nkey";
        for (int i = 0; i < 100000; ++i)
            text += " \"k\"";
        return text + "\nend\n";
    }();
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
        bool keepsPlanted;
    };
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(::mkfifo(StorePath().c_str(), 0600), 0); }, "not a regular file", false},
        // Between the two unreadable ones, so that the second is told anew.
        {"100,000 nested keys", [&] { WriteStore(deepKey); }, "key nested too deep", false},
        {"a directory", [] { fs::create_directories(StorePath()); }, "not a regular file", false},
        {"a cut-off file", [&] { WriteStore(good.substr(0, good.size() - 8)); }, "cut short", true},
        {"one bad line among good ones",
         [&] {
             std::string text = good;
             text.insert(text.find("key \"Software\""), "value \"stray\" nonsense\n");
             WriteStore(text);
         },
         "bad value type", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        c.make();
        const std::string said = RunInstance();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (!c.keepsPlanted)
            continue;
        // The editor told the user, naming where the damaged file went; the store written since
        // holds the good entries of the damaged one.
        const std::string aside = StorePath().string() + ".corrupt";
        EXPECT_NE(said.find("The settings file " + StorePath().string() + " was damaged"), std::string::npos) << said;
        EXPECT_NE(said.find(aside), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(aside));
        Registry::FileStore store(Registry::FileStore::Options{Folder().string(), [](const std::string&) {}, {}});
        EXPECT_EQ(store.ReadValue(kPlantedKey, kPlantedName), Dword(5));
    }
}

}  // namespace
