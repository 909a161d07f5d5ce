#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "design/ColorPicker.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "design/PropertyEditor.h"
#include "design/WindowMaker.h"
#include "design/WindowTree.h"
#include "platform/win/Window.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"

// The design tools over the product's designed editor, each opened as a developer opens it
// through the exported entry's dispatch: the Design Aid with design mode, the window maker, the
// window tree and the property editor by their keys, the colour picker from a colour row's
// swatch. At its default size every control of each lies inside its window, at display scale 1
// and 2, and the loupe shows a piece of the editor.
namespace {

using Element = Quendle::DesignInterface;

constexpr const char* kHostNames[] = {UI::DesignAid::kHostWindowName, UI::DesignAid::kWindowMakerHostName,
                                      UI::DesignAid::kWindowTreeHostName, UI::DesignAid::kPropertyEditorHostName,
                                      UI::ColorPicker::kHostWindowName};

void ForgetStoredGeometries()
{
    Util::ConfigFile settings{UI::Canvas::kSettingsKey};
    for (const char* host : kHostNames)
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3").Arg(UI::Native::HostWindow::kGeometryKey).Arg(host).Arg(value));
    settings.DeleteValue(UI::DesignAid::kPropertyEditorVisibleValue);
}

// Every window shown under the window, the window itself included; what a scroll view holds is
// left out (it scrolls into the view's own area, which is checked).
void CollectShown(UI::Window* window, std::vector<UI::Window*>& shown)
{
    if (window == nullptr || !window->IsVisible())
        return;
    shown.push_back(window);
    if (dynamic_cast<UI::ScrollView*>(window) != nullptr)
        return;
    for (UI::Window* child : window->GetChildren())
        CollectShown(child, shown);
}

std::string Describe(const UI::Window& window)
{
    const UI::Rect r = window.GetFrameRect();
    std::ostringstream text;
    text << '"' << window.GetName().Bytes() << "\" at " << r.x1 << "," << r.y1 << " to " << r.x2 << "," << r.y2;
    return text.str();
}

void PaintWhole(UI::Frame* frame)
{
    frame->InvalidateRect(nullptr, frame->GetRect(), false);
    frame->Paint(true);
}

class EditorDesignToolSizes : public ::testing::Test {
protected:
    EditorDesignToolSizes() { ForgetStoredGeometries(); }
    ~EditorDesignToolSizes() override { ForgetStoredGeometries(); }

    UI::DSPFrame* Frame() const { return editor.Frame(); }
    UI::DesignAid* Aid() const { return Frame()->GetCanvas()->GetDesignAid().get(); }

    // A new "Box" in the keyed container, selected as design mode selects it after a placement.
    bool SelectBox()
    {
        Element* const container = PluginTest::KeyedContainer(*Frame());
        if (container == nullptr)
            return false;
        GetDesign(*Frame()).BeginPlacement("Box", "Sized Probe", container);
        const UI::Point origin = container->GetFramePosition();
        return editor.Click(origin.x + 20, origin.y + 20) && GetDesign(*Frame()).GetSelection().size() == 1;
    }
    // The pointer enters the editor's window at the frame point, as the loupe follows it.
    void PointerInto(UI::Point at) const
    {
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(Frame());
        Win::SetCursorPos(origin.x + at.x, origin.y + at.y);
        Win::SendMessageW(Frame()->GetHostWindow()->GetNativeHandle(), Win::WM_MOUSEMOVE, 0,
                          Win::MAKELPARAM(at.x, at.y));
    }

    PluginTest::DesignedEditor editor;
};

TEST_F(EditorDesignToolSizes, EveryToolShowsAllItsControlsInsideItsDefaultSize)
{
    ASSERT_TRUE(editor.started);
    ASSERT_TRUE(editor.OpenDesigned());
    UI::DesignAid* const aid = Aid();
    ASSERT_NE(aid, nullptr);
    ASSERT_TRUE(aid->IsShown());
    ASSERT_TRUE(editor.PressKey('M'));
    ASSERT_TRUE(editor.PressKey('T'));
    ASSERT_TRUE(SelectBox());
    ASSERT_TRUE(editor.PressKey('E'));
    UI::PropertyEditor* const properties = aid->GetPropertyEditor();
    ASSERT_NE(properties, nullptr);
    std::optional<unsigned> colorRow;
    for (unsigned row = 0; row < UI::PropertyEditor::kRowCount && !colorRow; ++row)
        if (properties->GetRow(row).label->GetText().StartsWith("Color "))
            colorRow = row;
    ASSERT_TRUE(colorRow.has_value());
    properties->GetRow(*colorRow).swatch->GetClickedSignal().Emit();
    UI::ColorPicker* const picker = properties->GetColorPicker();
    ASSERT_NE(picker, nullptr);
    // Full hue, saturation and value: the radio buttons' widest captions.
    picker->ShowOwnersColor(0xFFFF0001u);
    ASSERT_EQ(picker->GetModeButton(1)->GetStringProperty(UI::RadioButton::kButtonText),
              std::optional<String>(String("Saturation: 100%")));
    const UI::Point pointer(200, 120);
    PointerInto(pointer);
    ASSERT_EQ(aid->GetPixelZoom()->GetSourceFrame(), Frame());

    struct Tool {
        const char* name;
        UI::Native::HostWindow* host;
        UI::Size size;
    };
    const Tool tools[] = {
        {"design-aid", aid->GetHostWindow(),
         UI::Size(UI::DesignAid::kDefaultClientWidth, UI::DesignAid::kDefaultClientHeight)},
        {"property-editor", aid->GetPropertyEditorHost(),
         UI::Size(UI::PropertyEditor::kDefaultClientWidth, UI::PropertyEditor::kDefaultClientHeight)},
        {"color-picker", properties->GetColorPickerHost(), UI::Size(UI::ColorPicker::kWidth, UI::ColorPicker::kHeight)},
        {"window-tree", aid->GetWindowTreeHost(),
         UI::Size(UI::WindowTree::kClientWidth, UI::WindowTree::kClientHeight)},
        {"window-maker", aid->GetWindowMakerHost(),
         UI::Size(UI::WindowMaker::kClientWidth, UI::WindowMaker::kClientHeight)},
    };
    for (const float scale : {1.0f, 2.0f}) {
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(tool.name) + (scale == 1.0f ? " at 1x" : " at 2x"));
            auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(tool.host);
            ASSERT_NE(host, nullptr);
            EXPECT_TRUE(host->IsVisible());
            if (scale != 1.0f) {
                // The host window's size is in device pixels, its frame around the client area.
                const UI::Rect outer = host->GetWindowRect();
                const UI::Rect client = host->GetClientRect();
                host->SetDisplayScale(scale);
                host->SetBounds(outer.x1, outer.y1,
                                static_cast<int32_t>(static_cast<float>(tool.size.width) * scale +
                                                     static_cast<float>(outer.Width() - client.Width())),
                                static_cast<int32_t>(static_cast<float>(tool.size.height) * scale +
                                                     static_cast<float>(outer.Height() - client.Height())));
                Win::PumpMessages();
            }
            UI::Frame* const frame = host->GetFrame();
            ASSERT_EQ(UI::Size(frame->GetWidth(), frame->GetHeight()), tool.size) << "opened at its default size";
            PaintWhole(Frame());
            PaintWhole(frame);
            const std::filesystem::path png =
                TestSupport::PictureFolder() / (std::string(tool.name) + (scale == 1.0f ? ".png" : "@2x.png"));
            EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);

            const UI::Rect inside(0, tool.size.width - 1, 0, tool.size.height - 1);
            std::vector<UI::Window*> shown;
            for (UI::Window* top : frame->GetTopLevelWindows())
                CollectShown(top, shown);
            EXPECT_GT(shown.size(), 1u);
            for (const UI::Window* window : shown) {
                const UI::Rect r = window->GetFrameRect();
                EXPECT_TRUE(r.x1 >= inside.x1 && r.y1 >= inside.y1 && r.x2 <= inside.x2 && r.y2 <= inside.y2)
                    << Describe(*window) << " lies outside the window";
            }
        }

        // The loupe shows rows enough to follow a control's edge, and its check boxes lie clear
        // of the sliders, their readouts and units.
        UI::PixelZoom* const zoom = aid->GetPixelZoom();
        ASSERT_TRUE(zoom->GetSourceRect().Contains(pointer));
        EXPECT_GE(zoom->GetSourceRect().Height(), 16) << "rows of the editor in the loupe";
        // A control's label, readout and unit are windows of their own beside it, named after it.
        std::vector<UI::Window*> loupe;
        CollectShown(zoom, loupe);
        using Controls = std::vector<const UI::Window*>;
        const auto family = [&loupe](const Controls& controls) {
            std::vector<const UI::Window*> members;
            for (const UI::Window* window : loupe)
                for (const UI::Window* control : controls)
                    if (window->GetName().Bytes().find(control->GetName().Bytes()) != std::string::npos)
                        members.push_back(window);
            return members;
        };
        const std::vector<const UI::Window*> column =
            family(Controls{zoom->GetFreezeCheckBox(), zoom->GetPixelGridCheckBox(), zoom->GetOnWindowCheckBox(),
                            zoom->GetShowGridCheckBox(0), zoom->GetShowGridCheckBox(1)});
        const std::vector<const UI::Window*> sliders =
            family(Controls{zoom->GetZoomSlider(), zoom->GetOpacitySlider(), zoom->GetGridSlider(0, 0),
                            zoom->GetGridSlider(0, 1), zoom->GetGridSlider(1, 0), zoom->GetGridSlider(1, 1)});
        EXPECT_GE(column.size(), 10u) << "five boxes with their labels";
        EXPECT_GE(sliders.size(), 18u) << "six sliders with their labels and readouts";
        for (const UI::Window* box : column)
            for (const UI::Window* slider : sliders)
                EXPECT_FALSE(box->GetFrameRect().Overlaps(slider->GetFrameRect()))
                    << Describe(*box) << " over " << Describe(*slider);
    }
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
