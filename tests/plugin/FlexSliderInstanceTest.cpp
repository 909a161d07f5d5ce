/*
 * Drives two sliders in a real flex window and checks that the parameter, the slider and the
 * events recorded for the host agree after each step. The fixture makes an in-process instance,
 * dispatches Initialize, and then binds the sliders against the instance's root map. Open lays
 * both sliders out in a row and presents once; the mouse positions are computed from that layout,
 * so a test opens the window before it posts a drag. Mouse messages are queued by Post and handled
 * when Present pumps them, while keys, the wheel and typed text go straight to the slider objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "flex/EnumOrFloatController.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/Slider.h"
#include "host/HostSide.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

// The imager page's two sliders, width and stereoizer delay, bound by key path to a started
// instance's parameters in a flex window over a memory frame: drags, keys, the wheel and typed
// values reach the parameters and, as gestures, the host.
namespace {

using Rect = Brisvel::View::Rect;

constexpr uint32_t kWidthIndex = 3;  // "Width" in the automatable list
// Kinds of a parameter event, held in its first word: a gesture opens with 0, carries its values
// with 1 and closes with 2.
constexpr uint32_t kBegin = 0;
constexpr uint32_t kValue = 1;
constexpr uint32_t kEnd = 2;

// The defaulted comparison is exact on the float, so an expected event must name the value to the
// bit.
struct HostEvent {
    uint32_t kind;
    uint32_t index;
    float value;
    friend bool operator==(const HostEvent&, const HostEvent&) = default;
};

// GoogleTest finds this overload by argument-dependent lookup and prints readable events when two
// vectors differ, instead of raw bytes.
void PrintTo(const HostEvent& event, std::ostream* out)
{
    *out << "{kind " << event.kind << ", index " << event.index << ", value " << event.value << "}";
}

class FlexSliderInstance : public ::testing::Test {
protected:
    FlexSliderInstance()
    {
        Win::ResetInputState();
        plugin_ = PluginTest::MakeInstance(hostSide_);
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin_.get(), nullptr),
            0);
        width_ = BoundSlider("dsp.Stereo Imager.Band 1 Width Percent");
        delay_ = BoundSlider("dsp.Stereo Imager.Stereoizer Delay");
    }
    // The window goes before its host window, and one pump then handles what is still queued. The
    // sliders and the root view are declared after plugin_, so they are destroyed before the
    // instance whose parameters they are bound to.
    ~FlexSliderInstance() override
    {
        window_.reset();
        host_.reset();
        Win::PumpMessages();
    }

    Controller::KeyValueCoding* Root()
    {
        // A cast to a reference throws std::bad_cast for a context of another type, so no null
        // pointer comes out of a failed cast.
        return dynamic_cast<Context::PelluxContextBase&>(plugin_->GetContext()).GetRootMap();
    }
    std::shared_ptr<Brisvel::Slider> BoundSlider(const char* path)
    {
        auto slider = Brisvel::Slider::Create(Rect{});
        // A path that does not resolve is recorded as a failure and leaves the slider without a
        // controller; the constructor still goes on, so the slider pointer is valid either way.
        const auto parsed = Brisvel::EnumOrFloatControllerPropertyType::FromText(path, boost::any(Root()));
        EXPECT_TRUE(parsed.has_value()) << path;
        if (parsed)
            slider->SetProperty("Controller", boost::any_cast<Brisvel::EnumOrFloatController>(parsed->value));
        slider->SetProperty("Label Text Color", Brisvel::Color{1.0f, 1.0f, 1.0f, 1.0f});
        slider->GetFlex().SetMargin(Brisvel::FlexEdge::Right, 30.0f);
        return slider;
    }
    Controller::FloatParam* Param(const char* path)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(Root(), path);
    }
    void Open()
    {
        root_->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Row);
        root_->GetFlex().SetPadding(Brisvel::FlexEdge::All, 10.0f);
        root_->InsertChild(width_);
        root_->InsertChild(delay_);
        UI::Native::HostWindowOptions options;
        options.popup = true;
        window_ = Brisvel::Window::Create({0, 0, 340, 80}, canvas_, host_, options);
        window_->GetFrame()->SetBackground(0xFF101418u, true);
        window_->SetRootView(root_);
        Present();
    }
    // One call handles a whole batch of posted messages, so a test can queue a complete drag and
    // present once at its end.
    void Present()
    {
        host_->RequestUpdate();
        Win::PumpMessages();
    }
    void Post(uint32_t message, uint32_t keys, UI::Point at)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, keys, Win::MAKELPARAM(at.x, at.y));
    }
    // Maps a track position from 0 to 1 to window coordinates. The casts drop the fraction, so the
    // point can lie just under a pixel off the exact position.
    static UI::Point OnTrack(const Brisvel::Slider& slider, float t)
    {
        const UI::Point origin = slider.GetPrimitive()->GetBackingWindow()->GetFramePosition();
        const Brisvel::Point at = slider.GetPrimitive()->PositionAt(t);
        return UI::Point(origin.x + static_cast<int32_t>(at.x), origin.y + static_cast<int32_t>(at.y));
    }
    std::vector<HostEvent> WidthEvents() const
    {
        std::vector<HostEvent> events;
        for (const Host::HostSide::Call& call : hostSide_.CallsOf(HostProtocol::kHostParameterEvent)) {
            HostEvent event{};
            // The payload is three 4-byte fields: kind, index, value. memcpy avoids any alignment
            // demand on the byte buffer. A payload of another size leaves the event zeroed, and
            // its index 0 is not the width's 3, so it is dropped below.
            if (call.data.size() == 12) {
                std::memcpy(&event.kind, call.data.data(), 4);
                std::memcpy(&event.index, call.data.data() + 4, 4);
                std::memcpy(&event.value, call.data.data() + 8, 4);
            }
            if (event.index == kWidthIndex)
                events.push_back(event);
        }
        return events;
    }

    // Declared first and so destroyed last, after the instance that was made with it.
    Host::HostSide hostSide_;
    std::unique_ptr<Plugin> plugin_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host_{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas_.get(), "Main", nullptr, nullptr)};
    std::shared_ptr<Brisvel::Window> window_;
    std::shared_ptr<Brisvel::View> root_ = [] {
        auto view = std::make_shared<Brisvel::View>(Rect{});
        view->Setup();
        return view;
    }();
    // Bound once the instance has started.
    std::shared_ptr<Brisvel::Slider> width_;
    std::shared_ptr<Brisvel::Slider> delay_;
};

TEST_F(FlexSliderInstance, TheSlidersShowAndEditTheInstancesParameters)
{
    Controller::FloatParam* const width = Param("dsp.Stereo Imager.Band 1 Width Percent");
    Controller::FloatParam* const delay = Param("dsp.Stereo Imager.Stereoizer Delay");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(delay, nullptr);
    Open();
    EXPECT_EQ(width_->GetReadout()->GetText(), String("0.00 %"));
    // The width runs from -100 to 100, so 0 percent sits at (0 + 100) / 200 = 0.5 of the track.
    EXPECT_FLOAT_EQ(width_->GetPrimitive()->GetValue(), 0.5f);
    EXPECT_EQ(delay_->GetReadout()->GetText(), String("6.00 ms"));

    // A drag on the handle: one gesture of the host's around its values.
    hostSide_.Clear();
    // The grab point is the handle's present position, so the press itself moves nothing and the
    // first value comes from the first move.
    const UI::Point grab = OnTrack(*width_, 0.5f);
    Post(Win::WM_MOUSEMOVE, 0, grab);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, grab);
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, UI::Point(grab.x + 20, grab.y));
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, UI::Point(grab.x + 40, grab.y));
    Post(Win::WM_LBUTTONUP, 0, UI::Point(grab.x + 40, grab.y));
    // Moving away after the release must add no event: the list below ends with the gesture's end.
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
    Present();
    EXPECT_FLOAT_EQ(width->GetValue(), 80.0f);
    EXPECT_EQ(width_->GetReadout()->GetText(), String("80.00 %"));
    // The begin event carries the value before the drag. Moving 20 pixels adds 40 percent, a fifth
    // of the 200 wide range, so 40 pixels give 80; the end repeats the last value.
    EXPECT_EQ(WidthEvents(), (std::vector<HostEvent>{{kBegin, kWidthIndex, 0.0f},
                                                     {kValue, kWidthIndex, 40.0f},
                                                     {kValue, kWidthIndex, 80.0f},
                                                     {kEnd, kWidthIndex, 80.0f}}));
    {
        const std::filesystem::path png = TestSupport::PictureFolder() / "flex_slider_instance.png";
        // The picture is written only when there is no display backend. WritePresentedImage
        // answers nullopt when it has nothing to report.
        if (Win::GetDisplayBackend() == nullptr) {
            EXPECT_EQ(
                static_cast<const UI::Native::HostWindowWindows&>(*host_).WritePresentedImage(String(png.string())),
                std::nullopt);
            std::cout << "picture: " << png.string() << "\n";
        }
    }

    // Keys, the wheel and a typed value.
    Brisvel::KeyboardCompositeEvent key;
    // One page step is 10 percent here, from 80 down to 70.
    key.key = Brisvel::Slider::kPageDown;
    width_->OnKeyDown(key);
    width_->OnKeyUp(key);
    EXPECT_FLOAT_EQ(width->GetValue(), 70.0f);
    Brisvel::ScrollCompositeEvent wheel;
    // One wheel notch down takes 0.015 of the range. The delay spans 1 to 20 ms, 19 wide, so 6 -
    // 0.285 = 5.715.
    wheel.deltaY = -120.0f;
    delay_->GetPrimitive()->OnScroll(wheel);
    EXPECT_NEAR(delay->GetValue(), 6.0f - 0.015f * 19.0f, 1e-4f);
    delay_->TextForEditing();
    delay_->Commit(String("12.5 ms"));
    EXPECT_FLOAT_EQ(delay->GetValue(), 12.5f);
    EXPECT_EQ(delay_->GetReadout()->GetText(), String("12.50 ms"));
    // Text without a unit is accepted as well; 200 lies above the top of 20 ms.
    delay_->Commit(String("200"));
    EXPECT_FLOAT_EQ(delay->GetValue(), 20.0f) << "the parameter clamps";

    // A change from the host moves the handle and the text.
    width->SetValue(-100.0f);
    // No pump is needed in between: the handle and the text have followed by the time SetValue
    // returns.
    EXPECT_EQ(width_->GetPrimitive()->GetValue(), 0.0f);
    EXPECT_EQ(width_->GetReadout()->GetText(), String("-100.00 %"));
}

}  // namespace
