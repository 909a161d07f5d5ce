/*
 * Drives the editor's design mode with keys and clicks sent through the host's selectors, then
 * checks window bounds, the Design Aid's message and the saved layout file. The fixture owns the
 * designed editor, and a test must open it in design mode before it asks for the frame, the design
 * or the canvas. Placing a window arms a placement and clicks to finish it, which leaves the new
 * window selected for the keys that follow. Editor(1) closes the editor and Editor(0) opens it, so
 * the pair checks what a saved layout brings back.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamConfigFileStorage.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

using Element = Quendle::DesignInterface;

// The resource override folder of the product's canvas, a scratch folder while it lives. The
// canvas is the editor's: it is asked for again at the end.
class OverrideFolder {
public:
    // The body calls canvas_, as the parameter of nearly the same name has been moved from by
    // then.
    explicit OverrideFolder(std::function<UI::Canvas*()> canvas) : canvas_(std::move(canvas))
    {
        // Read before the next line overwrites it, so that the destructor can put the old value
        // back.
        previous_ = canvas_()->GetResourceOverrideSetting()->GetValue();
        canvas_()->GetResourceOverrideSetting()->SetValue(String(folder_.Path().string() + "/"));
    }
    ~OverrideFolder()
    {
        // The test may have closed and reopened the editor since construction, so a canvas pointer
        // kept from then could dangle. With no canvas there is nothing to restore.
        if (UI::Canvas* const canvas = canvas_())
            canvas->GetResourceOverrideSetting()->SetValue(previous_);
    }
    // A copy's destructor would write the setting back too, while the original still needs the
    // override.
    OverrideFolder(const OverrideFolder&) = delete;
    OverrideFolder& operator=(const OverrideFolder&) = delete;
    // Where a save under the key is expected: key "Main" gives "Main.layout" in the layout
    // subfolder of the scratch folder.
    std::filesystem::path Layout(const String& key) const
    {
        return folder_.Path() / PluginEditorHost::kLayoutFolder / (key.Bytes() + ".layout");
    }

private:
    // Members are destroyed after the destructor's body, so the setting stops naming this folder
    // before the folder object goes.
    TestSupport::ScratchFolder folder_{"qx-editor-layouts"};
    std::function<UI::Canvas*()> canvas_;
    String previous_;
};

class EditorDesignKeys : public ::testing::Test {
protected:
    // The helpers look the frame up at each call and keep no pointer, so they also work on the
    // frame of a reopened editor.
    UI::DSPFrame* Frame() const { return editor.Frame(); }
    UI::Design& Design() const { return GetDesign(*Frame()); }
    String Message() const { return Frame()->GetCanvas()->GetDesignAid()->GetMessageText()->GetText(); }

    // ASSERT macros need a function returning void, which is why this reports no result.
    void OpenDesigned() { ASSERT_TRUE(editor.OpenDesigned()); }
    // The host's key selector (30), with the modifiers held meanwhile.
    void Key(uint32_t key, bool shift = false) { EXPECT_TRUE(editor.PressKey(key, shift)); }
    // A click through the host's mouse selector (31).
    void Click(const UI::Point& point) { EXPECT_TRUE(editor.Click(point.x, point.y)); }
    // The middle in frame coordinates, the kind of point that Click takes.
    static UI::Point Centre(const Element& element)
    {
        const UI::Rect rect = UI::Design::FrameRect(element);
        return UI::Point((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
    }
    Element* KeyedContainer() const { return PluginTest::KeyedContainer(*Frame()); }
    // A new window of the layout files' "Box" type, placed as the window maker has design mode
    // place it: by a click at the point inside the container (the frame without one).
    Element* Place(Element* container, const char* name, const UI::Point& inside)
    {
        // The placement waits for the click below; the name given here is also how the new window
        // is found afterwards.
        Design().BeginPlacement("Box", name, container);
        // Clicks are in frame coordinates while the point counts from the container. A container
        // at (100, 50) and a point of (40, 30) click at (140, 80).
        const UI::Point origin = container != nullptr ? container->GetFramePosition() : UI::Point();
        Click(UI::Point(origin.x + inside.x, origin.y + inside.y));
        return FindNamed(name);
    }
    // Searches depth first through the top-level windows and returns null when nothing matches.
    // The first match wins, so a probe's name must differ from those of the editor's own windows.
    Element* FindNamed(const char* name) const
    {
        Element* found = nullptr;
        // A std::function, since the lambda has to call itself for the children.
        const std::function<void(Element*)> visit = [&](Element* element) {
            if (found == nullptr && element->GetName() == String(name))
                found = element;
            for (Element* child : element->GetChildren())
                visit(child);
        };
        for (UI::Window* top : Frame()->GetTopLevelWindows())
            visit(top->GetDesignInterface());
        return found;
    }

    PluginTest::DesignedEditor editor;
};

TEST_F(EditorDesignKeys, ANudgeSavedWithShiftSIsWhereTheReopenedEditorPutsTheWindow)
{
    ASSERT_TRUE(editor.started);
    OpenDesigned();
    // Made once the editor is open, because it needs the canvas, and kept until the end so that
    // the reopened editor still looks in the folder the save went to.
    const OverrideFolder folder([this] { return editor.plugin->GetCanvas().get(); });
    Element* const container = KeyedContainer();
    ASSERT_NE(container, nullptr);
    const String key = *container->GetLayoutKey();
    Element* const probe = Place(container, "Design Probe", UI::Point(40, 30));
    ASSERT_NE(probe, nullptr);
    // The nudge acts on the selection, so the probe must be the sole window in it.
    ASSERT_EQ(Design().GetSelection(), std::vector<Element*>{probe});
    const UI::Rect placed = probe->GetBounds();
    // Bounds count from the container, so the 40 passed to Place comes back whatever the
    // container's position.
    EXPECT_EQ(placed.x1, 40);

    Key(Win::VK_RIGHT);
    // Rect takes both x values before both y values. The right arrow adds one to the first two, so
    // x1 goes from 40 to 41 and the size stays.
    const UI::Rect nudged(placed.x1 + 1, placed.x2 + 1, placed.y1, placed.y2);
    EXPECT_EQ(probe->GetBounds(), nudged);
    Key('S', true);
    EXPECT_EQ(Message(), String("Saved layout to '%1.layout'").Arg(key));
    EXPECT_TRUE(std::filesystem::exists(folder.Layout(key))) << folder.Layout(key);

    // The probe and container belong to the editor closed here; from now on the window is looked
    // up again by name.
    ASSERT_EQ(editor.Editor(1), 0);
    ASSERT_EQ(editor.Editor(0), 0);
    const Element* const reopened = FindNamed("Design Probe");
    ASSERT_NE(reopened, nullptr) << "made again from the saved file";
    EXPECT_TRUE(reopened->IsCreatedByLayout());
    EXPECT_EQ(reopened->GetBounds(), nudged);
}

TEST_F(EditorDesignKeys, AligningTwoWindowsTopsShowsOneTopEdgeAndTheMessage)
{
    ASSERT_TRUE(editor.started);
    OpenDesigned();
    // Over the editor's own windows, where the picture shows them.
    Element* const first = Place(nullptr, "Design Probe Left", UI::Point(250, 120));
    // The tops start apart, at 120 and 165, so that the alignment has something to change.
    Element* const second = Place(nullptr, "Design Probe Right", UI::Point(380, 165));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The plain click replaces the selection left by the last placement; the click with Shift held
    // then adds the second window.
    Click(Centre(*first));
    Win::SetKeyDown(Win::VK_SHIFT, true);
    Click(Centre(*second));
    Win::SetKeyDown(Win::VK_SHIFT, false);
    // The order matters: the first window selected keeps its top at 120, and the second moves up
    // from 165.
    ASSERT_EQ(Design().GetSelection(), (std::vector<Element*>{first, second}));
    // Two keys in a row form one command: A starts an alignment and T picks the top.
    Key('A');
    Key('T');
    EXPECT_EQ(Message(), String("Aligned top"));
    EXPECT_EQ(UI::Design::FrameRect(*first).y1, UI::Design::FrameRect(*second).y1);
    EXPECT_EQ(UI::Design::FrameRect(*first).y1, 120);
    EXPECT_EQ(second->GetBounds().x1, 380) << "only the tops move";

    UI::Frame* const frame = Frame();
    // The picture is taken from what was last presented, so the whole frame is painted again
    // first.
    frame->InvalidateRect(nullptr, frame->GetRect(), false);
    frame->Paint(true);
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(frame->GetHostWindow());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(
        host->WritePresentedImage(String((TestSupport::PictureFolder() / "design-keys-aligned-top.png").string())),
        std::nullopt);
    UI::DesignAid* const aid = frame->GetCanvas()->GetDesignAid().get();
    // The Design Aid has a frame and host window of its own, so it needs its own paint before its
    // picture is written.
    aid->Show();
    aid->GetFrame()->InvalidateRect(nullptr, aid->GetFrame()->GetRect(), false);
    aid->GetFrame()->Paint(true);
    auto* const aidHost = dynamic_cast<UI::Native::HostWindowWindows*>(aid->GetFrame()->GetHostWindow());
    ASSERT_NE(aidHost, nullptr);
    EXPECT_EQ(aidHost->WritePresentedImage(
                  String((TestSupport::PictureFolder() / "design-keys-aligned-top-aid.png").string())),
              std::nullopt);
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
