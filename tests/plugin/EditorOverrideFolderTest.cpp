/*
 * Checks that an override folder full of entries which are no regular files changes nothing in the
 * editor. The test first paints the editor from the linked resources and keeps those pixels. It
 * then fills a scratch folder with special files under the members' names, points the override
 * setting at it and opens a new instance's editor under a time limit. The second picture has to
 * equal the first, and the captured stderr may hold at most one line for a placed file. The
 * fixture sends its commands through PluginEntry::Dispatch and removes the setting when it goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SpecialFiles.h"
#include "ui/canvas/Canvas.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

// The resource override folder is a machine-wide setting that every editor of every instance
// reads: whatever stands in it under a layout's, the style sheet's or an image's name, the
// editor's opening (selector 29) goes on at once with the linked member.
namespace {

namespace fs = std::filesystem;

// The size test comes first because the subtraction is unsigned: "a.png" against ".layout" is 5 >=
// 7, false, so 5 - 7 is never computed.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counts matches that do not overlap, since the search resumes behind the last one: "aa" is found
// twice in "aaaa". The part must not be empty, or the search would never advance.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class EditorOverrideFolder : public ::testing::Test {
protected:
    EditorOverrideFolder() : plugin_(PluginTest::MakeInstance(host_))
    {
        EXPECT_EQ(Call(HostProtocol::Selector::Initialize, nullptr), 0);
    }
    ~EditorOverrideFolder() override
    {
        // The name of the value is built from the plugin's definition, so the deletion has to come
        // before plugin_ is reset. The editor is closed only where a test left it open.
        Util::ConfigFile(UI::Canvas::kSettingsKey).DeleteValue(OverrideValue());
        if (plugin_->GetEditor() != nullptr)
            Editor(HostProtocol::kEditorClose);
        plugin_.reset();
        Win::PumpMessages();
    }

    int32_t Call(HostProtocol::Selector selector, void* block)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, static_cast<int32_t>(selector), HostProtocol::kUIThread,
                                     plugin_.get(), block);
    }
    int32_t Editor(uint32_t operation)
    {
        // Value initialization zeroes the fields that are not set here, so the dispatch sees only
        // the operation asked for.
        HostProtocol::EditorBlock block{};
        block.operation = operation;
        return Call(HostProtocol::Selector::EditorCommand, &block);
    }
    String OverrideValue() const
    {
        return String("%1.%2").Arg(UI::Canvas::kResourceOverrideValue).Arg(plugin_->Definition().GetProductCode());
    }
    // The editor's frame as it shows after a full paint, pixel for pixel.
    std::vector<uint32_t> Shown(const std::string& picture) const
    {
        UI::DSPFrame* const frame = plugin_->GetEditor()->GetDSPFrame();
        frame->InvalidateRect(nullptr, frame->GetRect(), false);
        frame->Paint(true);
        auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(frame->GetHostWindow());
        EXPECT_NE(host, nullptr);
        // The expectation above does not leave the function, so a missing host or image ends here
        // with an empty result. Two empty results would compare equal, which is why the caller
        // asserts that the first picture has pixels.
        if (host == nullptr || host->GetPresentedImage() == nullptr)
            return {};
        EXPECT_EQ(host->WritePresentedImage(String((TestSupport::PictureFolder() / picture).string().c_str())),
                  std::nullopt);
        const UI::Native::DIBSection& image = *host->GetPresentedImage();
        std::vector<uint32_t> pixels;
        // Rows are copied one by one because the stride may exceed the width: with a width of 3
        // and a stride of 4, row 1 starts at pixel 4 and gives pixels 4 to 6, leaving out the
        // padding. The cast makes the offset a ptrdiff_t before it is multiplied.
        for (int32_t y = 0; y < image.height; ++y)
            pixels.insert(pixels.end(), image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride,
                          image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride + image.width);
        return pixels;
    }

    // Declared before plugin_, so the host is constructed before the instance made from it and
    // destroyed after it.
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(EditorOverrideFolder, WhatIsNoRegularFileUnderAMembersNameLeavesTheLinkedMember)
{
    // The reference picture is taken before this test sets an override, and the instance is
    // dropped so that nothing it loaded as a member carries over.
    ASSERT_EQ(Editor(HostProtocol::kEditorOpen), 0);
    const std::vector<uint32_t> linked = Shown("override-folder-linked.png");
    ASSERT_FALSE(linked.empty());
    ASSERT_EQ(Editor(HostProtocol::kEditorClose), 0);
    plugin_.reset();

    // Every layout, the style sheet and every image, each under one of the three kinds in turn.
    TestSupport::ScratchFolder folder("qx-override");
    std::vector<fs::path> placed;
    std::vector<fs::path> fifos;
    const std::vector<TestSupport::SpecialFile>& kinds = TestSupport::AllSpecialFiles();
    for (const String& member : Util::ResourceArchive::Instance().AllPaths()) {
        const std::string path = member.Bytes();
        if (!EndsWith(path, ".layout") && !EndsWith(path, ".json") && !EndsWith(path, ".png"))
            continue;
        const fs::path target = folder.Path() / path;
        fs::create_directories(target.parent_path());
        // The index counts placed files, not members, so skipped members do not disturb the turn:
        // with three kinds, files 0, 3 and 6 share one kind.
        const TestSupport::SpecialFile kind = kinds[placed.size() % kinds.size()];
        ASSERT_TRUE(TestSupport::MakeSpecialFile(kind, target)) << path;
        placed.push_back(target);
        // Opening a FIFO for reading normally blocks until something opens it for writing, so
        // these paths are kept apart for the timed opening below.
        if (kind == TestSupport::SpecialFile::Fifo)
            fifos.push_back(target);
    }
    // Guards against a test that passes on nothing: the loop must have placed a fair number of
    // files, among them the style sheet, whose report line is counted below.
    const fs::path styleSheet = folder.Path() / "UI/StyleSheet.json";
    ASSERT_NE(std::find(placed.begin(), placed.end(), styleSheet), placed.end());
    ASSERT_GT(placed.size(), 20u);
    // The next instance's editor reads the setting as it opens.
    plugin_ = PluginTest::MakeInstance(host_);
    ASSERT_EQ(Call(HostProtocol::Selector::Initialize, nullptr), 0);
    Util::ConfigFile(UI::Canvas::kSettingsKey).SetString(OverrideValue(), (folder.Path().string() + "/").c_str());

    // Starts at a value other than 0, so an opening that never finished cannot pass for a
    // successful one.
    int32_t opened = -1;
    ::testing::internal::CaptureStderr();
    const bool returned = TestSupport::ReturnsWithin(
        std::chrono::seconds(20), [&] { opened = Editor(HostProtocol::kEditorOpen); }, fifos);
    // Painted while stderr is still captured, so what the painting reports is counted too. After a
    // failed or unfinished opening the frame is not touched.
    const std::vector<uint32_t> shown =
        returned && opened == 0 ? Shown("override-folder-refused.png") : std::vector<uint32_t>();
    // The capture ends before the first assertion that can leave the test, so a failure does not
    // leave stderr redirected.
    const std::string report = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned) << "the opening waited in an override file's open";
    ASSERT_EQ(opened, 0);
    EXPECT_TRUE(shown == linked) << "the editor shows the linked members";

    // What the opening looked up is told once a file, however often it was asked for.
    EXPECT_EQ(CountOf(report, styleSheet.string() + " "), 1u) << report;
    size_t told = 0;
    for (const fs::path& path : placed) {
        // The space closes the path, so a path that is merely the beginning of a longer one is not
        // counted.
        const size_t count = CountOf(report, path.string() + " ");
        EXPECT_LE(count, 1u) << path;
        told += count;
    }
    // Every line has to belong to a placed file: with 12 files told, a thirteenth line about
    // something else makes 13 against 12.
    EXPECT_EQ(CountOf(report, "\n"), told) << report;
}

}  // namespace
