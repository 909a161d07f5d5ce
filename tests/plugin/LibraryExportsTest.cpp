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

// A host sees the entries and nothing else: no helper of ours and no template code of the
// standard library can bind to a host's (or another instance's) own copy. Nor does the library
// carry a ReWire library of its own: the device uses its host's.
TEST(LibraryExportsTest, OnlyTheEntriesAreExported)
{
    EXPECT_EQ(DefinedDynamicSymbols(QX_PLUGIN_LIBRARY),
              "PluginCoreCallback\n"
              "RWDEFCloseDevice\n"
              "RWDEFDriveAudio\n"
              "RWDEFGetDeviceInfo\n"
              "RWDEFGetDeviceNameAndVersion\n"
              "RWDEFGetDeviceSignature\n"
              "RWDEFGetEventBusInfo\n"
              "RWDEFGetEventChannelInfo\n"
              "RWDEFGetEventControllerInfo\n"
              "RWDEFGetEventInfo\n"
              "RWDEFGetEventNoteInfo\n"
              "RWDEFIdle\n"
              "RWDEFIsCloseOK\n"
              "RWDEFIsPanelAppLaunched\n"
              "RWDEFLaunchPanelApp\n"
              "RWDEFOpenDevice\n"
              "RWDEFQuitPanelApp\n"
              "RWDEFSetAudioInfo\n");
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
