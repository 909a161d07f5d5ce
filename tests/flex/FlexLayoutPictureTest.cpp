#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/StyleSheet.h"
#include "flex/Flex.h"
#include "flex/FlexItemView.h"
#include "flex/LayoutContainer.h"
#include "flex/PropertyTypeRegistry.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/HostWindowWindows.h"

// Flex views laid out by their properties inside a host window: a container whose justification
// comes from the canvas's style sheet, items sized and offset through the Flex setters (that is,
// through their properties), one of them absolutely placed. Views do not draw yet, so each view's
// backing window carries a classic swatch, which the backing window clips to the view's frame:
// the colours show where the layout put each view.
namespace {

using Rect = Brisvel::View::Rect;

constexpr uint32_t kBackground = 0xFF303840u;
constexpr uint32_t kRed = 0xFFD04040u;
constexpr uint32_t kGreen = 0xFF40B060u;
constexpr uint32_t kBlue = 0xFF4070D0u;
constexpr uint32_t kYellow = 0xFFE0C040u;

// Larger than any view: its parent, the backing window, clips it to the view.
class Swatch : public UI::Window {
public:
    Swatch(UI::Window* backing, uint32_t colour) : UI::Window(nullptr, backing, "Swatch"), colour_(colour)
    {
        SetBounds(0, 0, 2000, 2000);
    }
    void Paint(UI::DrawContext& dc) override { dc.FillRect(GetClientRect(), UI::DrawContext::kFill, colour_, 255); }

private:
    uint32_t colour_;
};

// The scene on a canvas: the canvas gets the flex types as the main window will give them, and
// its sheet a class for the container.
struct Scene {
    std::shared_ptr<Brisvel::LayoutContainer> root;
    std::shared_ptr<Brisvel::FlexItemView> items[3];
    std::shared_ptr<Brisvel::FlexItemView> badge;

    explicit Scene(UI::Canvas& canvas)
    {
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(canvas.GetPropertyTypeRegistry());
        const char* json = R"({ "Classes": [ { "ClassName": "toolbar", "Properties": [
            { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "SpaceBetween" }
        ] } ] })";
        EXPECT_TRUE(canvas.GetStyleSheet()->AddPropertiesFromJSONString(json, &canvas.GetPropertyTypeRegistry()));

        root = Make<Brisvel::LayoutContainer>(Rect{0, 0, 320, 200}, kBackground);
        root->GetPropertyHolder().SetStyleSheet(canvas.GetStyleSheet());
        root->GetFlex().SetAlignItems(Brisvel::FlexAlignment::Center);
        root->GetFlex().SetPadding(Brisvel::FlexEdge::Horizontal, 10);
        const uint32_t colours[] = {kRed, kGreen, kBlue};
        for (int i = 0; i < 3; ++i) {
            items[i] = Make<Brisvel::FlexItemView>(Rect{}, colours[i]);
            items[i]->GetFlex().SetWidth(60);
            items[i]->GetFlex().SetHeight(40);
            root->InsertChild(items[i]);
        }
        items[1]->GetFlex().SetMargin(Brisvel::FlexEdge::Top, 40);
        badge = Make<Brisvel::FlexItemView>(Rect{}, kYellow);
        badge->GetFlex().SetPositionType(Brisvel::FlexPosition::Absolute);
        badge->GetFlex().SetPosition(Brisvel::FlexEdge::Right, 8);
        badge->GetFlex().SetPosition(Brisvel::FlexEdge::Bottom, 8);
        badge->GetFlex().SetWidth(24);
        badge->GetFlex().SetHeight(16);
        root->InsertChild(badge);
        EXPECT_TRUE(
            root->GetPropertyHolder().SetClassList(Util::PropertyHolder::kClassPropertyName, String("toolbar")));
    }

    template <typename V>
    static std::shared_ptr<V> Make(const Rect& frame, uint32_t colour)
    {
        auto view = std::make_shared<V>(frame);
        view->Setup();
        new Swatch(view->GetBackingWindow(), colour);
        return view;
    }

    // Where the layout puts the views: items 60 x 40, 10 points in from either side, spread;
    // the middle one 40 points lower for its top margin (centred with its margin); the badge at
    // 8 points from the bottom right.
    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t colour;
    };
    static constexpr Probe kProbes[] = {
        {5, 100, kBackground},   {11, 81, kRed},          {69, 118, kRed},        {72, 100, kBackground},
        {131, 101, kGreen},      {189, 139, kGreen},      {160, 95, kBackground}, {251, 81, kBlue},
        {309, 118, kBlue},       {315, 100, kBackground}, {289, 177, kYellow},    {311, 191, kYellow},
        {286, 170, kBackground},
    };
};

class FlexLayoutPicture : public ::testing::Test {
protected:
    FlexLayoutPicture()
    {
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, UI::Rect(0, 319, 0, 199), 1, 0xFF000000u);
    }
    ~FlexLayoutPicture() override
    {
        host_.reset();
        Win::PumpMessages();
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/FlexLayoutPicture", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(FlexLayoutPicture, PropertiesAndTheStyleSheetPlaceTheViews)
{
    Scene scene(canvas_);
    UI::Window::SetParent(scene.root->GetBackingWindow(), nullptr, host_->GetFrame());
    scene.root->Invalidate();
    Win::PumpMessages();

    const std::filesystem::path png = TestSupport::PictureFolder() / "flex-layout-properties.png";
    ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    EXPECT_EQ(scene.items[1]->GetFrame(), (Rect{130, 100, 60, 40}));
    for (const Scene::Probe& probe : Scene::kProbes) {
        EXPECT_EQ(TestSupport::PresentedPixel(*host_, probe.x, probe.y), probe.colour)
            << "at " << probe.x << ", " << probe.y;
    }

    // A change made by code goes through the property and reaches the next paint.
    scene.root->GetFlex().SetJustifyContent(Brisvel::JustifyContent::FlexStart);
    Win::PumpMessages();
    EXPECT_EQ(TestSupport::PresentedPixel(*host_, 75, 120), kGreen);
    EXPECT_EQ(TestSupport::PresentedPixel(*host_, 251, 81), kBackground);
}

// The same scene inside the host's X11 window: the server shows the layout's colours.
class X11FlexLayoutPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(400, 300));
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
    }
    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }

    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(X11FlexLayoutPicture, TheViewsShowWhereTheirPropertiesPutThem)
{
    Scene scene(canvas_);
    UI::Frame& frame = *host_->GetFrame();
    UI::Window::SetParent(scene.root->GetBackingWindow(), nullptr, &frame);
    frame.SetPaintEnabled(true);
    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host_, parent_, UI::Rect(0, 319, 0, 199));
    ASSERT_NE(x, 0u);

    for (const Scene::Probe& probe : Scene::kProbes) {
        EXPECT_EQ(X11Client::PixelAt(x, probe.x, probe.y), probe.colour & 0xFFFFFFu)
            << "at " << probe.x << ", " << probe.y;
    }
}

}  // namespace
