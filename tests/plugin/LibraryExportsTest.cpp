#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "plugin/PluginModule.h"

namespace {

std::string DefinedDynamicSymbols(const std::string& library)
{
    const std::string command = "nm -D --defined-only --format=just-symbols '" + library + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    if (!pipe)
        return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

// A host sees the entry and nothing else: no helper of ours and no template code of the standard
// library can bind to a host's (or another instance's) own copy.
TEST(LibraryExportsTest, OnlyTheEntryIsExported)
{
    EXPECT_EQ(DefinedDynamicSymbols(QX_PLUGIN_LIBRARY), "PluginCoreCallback\n");
}

TEST(LibraryExportsTest, AnAttachedModuleGetsTheLinkedArchive)
{
    static const char handle = 0;
    PluginModule::Attach(&handle);
    EXPECT_EQ(PluginModule::Handle(), &handle);
    Util::ResourceArchive archive;
    ASSERT_TRUE(archive.Open(&handle, Util::ResourceArchive::kEmbeddedName));
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(archive.FindEmbedded("DSP/AutomatableParamList_Global.txt", data, size));
    EXPECT_GT(size, 0u);
}

}  // namespace
