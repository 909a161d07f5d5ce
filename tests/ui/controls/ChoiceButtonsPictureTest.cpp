/*
 * Loads one in-memory layout into a window and follows input from a window message or an X event
 * to the parameters and back to the colour of single pixels. ChoiceModel gives the canvas its
 * widget types, key-value root and archive, all of which are in place before the layout is loaded;
 * Choices then finds the loaded buttons by name. The first fixture runs one shared sequence at
 * scales 1 and 2, the second a shorter one through an X server. Input is queued when it is sent,
 * so expectations come after a pump or a settle.
 */
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/Image.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The image-faced choice buttons as a layout builds them inside a host window: a mouse-over button,
// an on/off switch and two radio buttons bound by key path to one parameter, driven by posted
// input (and, under an X server, by a second client), with the faces read back from the pixels.
namespace {

using UI::Point;
using UI::Rect;

// Opaque ARGB values. The pixel readers below set the alpha byte to 0xFF themselves, so it is the
// colour channels that are really compared.
constexpr uint32_t kBackground = 0xFF13161Au;
// The centres of the generated faces: the bevel's and the lamp's own colour, the radio dot's
// colour when checked and the dark ground inside the ring when not.
constexpr uint32_t kHoverOff = 0xFF6A88A8u;
constexpr uint32_t kPlainOff = 0xFF4A6078u;
constexpr uint32_t kHoverOn = 0xFFF0A040u;
constexpr uint32_t kLampOn = 0xFF4CD964u;
constexpr uint32_t kLampOff = 0xFF5A5A5Au;
constexpr uint32_t kRadioChecked = 0xFFF0C040u;
constexpr uint32_t kRadioGround = 0xFF191C21u;

// Every image the layout names, with its size at 1x.
struct Face {
    const char* path;
    UI::Size size;
};
// SetUp compares these with the embedded images, so an image of the wrong size shows up there and
// not as a wrong colour later.
const Face kFaces[] = {
    {"UI/png/Buttons/MouseOver/Off.png", {20, 20}}, {"UI/png/Buttons/MouseOver/Off Hover.png", {20, 20}},
    {"UI/png/Buttons/MouseOver/On.png", {20, 20}},  {"UI/png/Buttons/MouseOver/On Hover.png", {20, 20}},
    {"UI/png/Buttons/OnOff/On.png", {20, 20}},      {"UI/png/Buttons/OnOff/Off.png", {20, 20}},
    {"UI/png/RadioButton/On.png", {12, 12}},        {"UI/png/RadioButton/Off.png", {12, 12}},
};

// Nothing is escaped here: a name or value with a quotation mark has to come in with the XML
// entity already written, as one of the names in Layout does.
std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// Both radio buttons bind to the same key path and differ in the number they stand for: 1 and 2
// are positions in the parameter's value list. The bits offset moves the 12 x 12 face down by one
// pixel, which is why the tests read its centre at (6, 7) and not at (6, 6).
std::string Radio(const char* name, int y, unsigned number)
{
    return std::string("<NewChild Name=\"") + name + "\" Type=\"RadioButton\" X=\"20\" Y=\"" + std::to_string(y) +
           "\" Width=\"12\" Height=\"12\">" + Property("On Bits", "Image", "UI/png/RadioButton/On.png") +
           Property("Off Bits", "Image", "UI/png/RadioButton/Off.png") + Property("Bits Offset", "Point", "0, 1") +
           Property("ButtonNumber", "UInt", std::to_string(number)) + Property("ButtonText", "String", name) +
           Property("Controller Key Path", "KeyPath", "dsp.Channel") + Property("UndoPrefix", "String", "Channel") +
           "</NewChild>";
}

// The mouse-over button needs four faces, for pressed or not with the pointer over it or not. Its
// long Bool property makes it follow the press and not a stored state, so the tests see the On
// face while the mouse is held and an unchanged parameter afterwards.
std::string Layout()
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
           "<NewChild Name=\"Link\" Type=\"MouseOverPixmapButton\" X=\"20\" Y=\"20\" Width=\"20\" Height=\"20\">" +
           Property(UI::MouseOverPixmapButton::kNotPressedWithoutImage, "Image", "UI/png/Buttons/MouseOver/Off.png") +
           Property(UI::MouseOverPixmapButton::kNotPressedWithImage, "Image",
                    "UI/png/Buttons/MouseOver/Off Hover.png") +
           Property(UI::MouseOverPixmapButton::kPressedWithoutImage, "Image", "UI/png/Buttons/MouseOver/On.png") +
           Property(UI::MouseOverPixmapButton::kPressedWithImage, "Image", "UI/png/Buttons/MouseOver/On Hover.png") +
           Property("Use &quot;Pressed&quot; State Instead Of &quot;On&quot; (used for pushbuttons)", "Bool", "true") +
           Property("Controller Key Path", "KeyPath", "dsp.Link") +
           "</NewChild>"
           "<NewChild Name=\"Bypass\" Type=\"OnOffButton\" X=\"60\" Y=\"20\" Width=\"20\" Height=\"20\">" +
           Property("On Bits", "Image", "UI/png/Buttons/OnOff/On.png") +
           Property("Off Bits", "Image", "UI/png/Buttons/OnOff/Off.png") +
           Property("Controller Key Path", "KeyPath", "dsp.Bypass") + "</NewChild>" + Radio("Left", 60, 1) +
           Radio("Right", 90, 2) + "</QxCanvasLayout-1>\n";
}

// The key-value root the layout binds to, and the canvas that reads the layout.
struct ChoiceModel {
    // boost::any hands a value back only under its exact stored type, so the pointers are cast
    // before they go in: link and bypass as KVCObject, the channel as EnumParam.
    ChoiceModel()
    {
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        dsp.SetValueForKey("Link", boost::any(static_cast<Controller::KVCObject*>(&link)));
        dsp.SetValueForKey("Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        dsp.SetValueForKey("Channel", boost::any(static_cast<Controller::EnumParam*>(&channel)));
        canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        canvas.SetResourceArchive(archive.archive);
    }

    TestSupport::MemoryArchive archive{{{"UI/Layouts/Choices.layout", Layout()}}};
    UI::Canvas canvas{"UI/Layouts"};
    Controller::KeyValueCodingMap dsp;
    Controller::BoolParamMemory link{false};
    Controller::BoolParamMemory bypass{false};
    // Starts at 0, Stereo, which belongs to neither radio button, so both begin unchecked.
    Controller::EnumParamMemory channel{0, std::vector<String>{"Stereo", "Left", "Right"}};
};

// The loaded layout's windows.
struct Choices {
    UI::MouseOverPixmapButton* link = nullptr;
    UI::OnOffButton* bypass = nullptr;
    UI::RadioButton* left = nullptr;
    UI::RadioButton* right = nullptr;

    // A name that is missing and a window of another type both give null, so Complete has to be
    // checked before a pointer is used.
    explicit Choices(UI::Window& main)
    {
        link = dynamic_cast<UI::MouseOverPixmapButton*>(main.FindChild("Link"));
        bypass = dynamic_cast<UI::OnOffButton*>(main.FindChild("Bypass"));
        left = dynamic_cast<UI::RadioButton*>(main.FindChild("Left"));
        right = dynamic_cast<UI::RadioButton*>(main.FindChild("Right"));
    }
    bool Complete() const { return link != nullptr && bypass != nullptr && left != nullptr && right != nullptr; }
};

class ChoiceButtonsPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        for (const Face& face : kFaces) {
            SCOPED_TRACE(face.path);
            ASSERT_EQ(UI::Image::Create(face.path)->GetSize1x(), face.size) << "generated by the images tool";
        }
        Win::ResetInputState();
    }
    // The main window lives in the host's frame, so it goes first. The last pump handles what
    // closing the host left in the queue.
    void TearDown() override
    {
        main_.reset();
        host_.reset();
        Win::PumpMessages();
    }

    // Opens the host window at the display scale, its frame 240 x 140 logical pixels.
    void Open(float scale)
    {
        // Rect takes x1, x2, y1, y2 with inclusive ends: at scale 2 the width is 480 pixels, so x2
        // is 479.
        const auto side = [scale](int32_t logical) { return static_cast<int32_t>(logical * scale); };
        host_ = TestSupport::OpenPopupHostWindow(model_.canvas, settings_, Rect(0, side(240) - 1, 0, side(140) - 1), 1,
                                                 kBackground);
        host_->SetDisplayScale(scale);
        scale_ = scale;
        main_ = std::make_unique<UI::Window>(host_->GetFrame(), nullptr, "Main");
        main_->SetBounds(0, 0, 240, 140);
        Win::PumpMessages();
    }
    // Puts the message in the queue and returns; nothing reacts until the caller pumps. A whole
    // press and release, or several of them, can be queued first and are then handled in order.
    void Post(uint32_t message, Win::WPARAM wParam, const UI::Window& window, int32_t dx, int32_t dy)
    {
        // The window's pixels: the logical point at the display scale.
        const Point p = window.GetFramePosition();
        // For the button at (20, 20), the offset (10, 10) and scale 2 this is (60, 60).
        Win::PostMessageW(
            host_->GetNativeHandle(), message, wParam,
            Win::MAKELPARAM(static_cast<int32_t>((p.x + dx) * scale_), static_cast<int32_t>((p.y + dy) * scale_)));
    }
    // The presented pixel at a logical point of the window.
    uint32_t PresentedIn(const UI::Window& window, int32_t dx, int32_t dy) const
    {
        // This is what the host last presented, so a change has to be pumped through to painting
        // before it can be read here.
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        const Point p = window.GetFramePosition();
        const auto x = static_cast<int32_t>((p.x + dx) * scale_);
        const auto y = static_cast<int32_t>((p.y + dy) * scale_);
        // The stride counts pixels, not bytes. At scale 2 the point (6, 7) of the radio button at
        // (20, 90) is pixel (52, 194).
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }
    void Write(const std::string& name)
    {
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }

    void RunThroughTheFaces(const std::string& suffix);

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ChoiceButtonsPicture", registry_};
    ChoiceModel model_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<UI::Window> main_;
    float scale_ = 1.0f;
};

// Expects Open to have run. The scale enters through Post and PresentedIn, so the steps and
// colours are the same for both tests; the suffix keeps their pictures apart.
void ChoiceButtonsPicture::RunThroughTheFaces(const std::string& suffix)
{
    ASSERT_TRUE(main_->LoadLayout("Choices"));
    const Choices c(*main_);
    ASSERT_TRUE(c.Complete());
    EXPECT_EQ(c.right->GetParam(), &model_.channel) << "bound by the layout's key path";
    EXPECT_EQ(c.bypass->GetParam(), &model_.bypass);
    EXPECT_EQ(c.right->GetLabel()->GetText(), String("Right"));
    std::vector<std::string> undo;
    c.right->GetUndoTextSignal().Connect(*main_, [&undo](String& text) { undo.push_back(text.CString()); });
    Win::PumpMessages();
    EXPECT_EQ(PresentedIn(*c.link, 10, 10), kPlainOff);
    EXPECT_EQ(PresentedIn(*c.bypass, 10, 10), kLampOff);
    EXPECT_EQ(PresentedIn(*c.left, 6, 7), kRadioGround);

    // The pointer over the mouse-over button: its hover face.
    Post(Win::WM_MOUSEMOVE, 0, *c.link, 10, 10);
    Win::PumpMessages();
    EXPECT_TRUE(c.link->IsMouseOver());
    EXPECT_EQ(PresentedIn(*c.link, 10, 10), kHoverOff);
    Write("choice-buttons-hover" + suffix + ".png");

    // A click on the switch, a click on the second radio button, then the mouse-over button held.
    for (UI::Window* target : {static_cast<UI::Window*>(c.bypass), static_cast<UI::Window*>(c.right)}) {
        // The point (8, 8) lies inside both the 20 x 20 and the 12 x 12 face. The casts in the
        // loop's list give its elements one common type.
        Post(Win::WM_MOUSEMOVE, 0, *target, 8, 8);
        Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, *target, 8, 8);
        Post(Win::WM_LBUTTONUP, 0, *target, 8, 8);
    }
    Post(Win::WM_MOUSEMOVE, 0, *c.link, 10, 10);
    // Left without a release, so that the pressed face can be read; the eight messages queued
    // since the hover picture are handled together by the next pump.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, *c.link, 10, 10);
    Win::PumpMessages();

    EXPECT_TRUE(model_.bypass.GetValue());
    EXPECT_EQ(model_.channel.GetValue(), 2u);
    EXPECT_TRUE(c.right->IsChecked());
    EXPECT_FALSE(c.left->IsChecked());
    EXPECT_EQ(undo, std::vector<std::string>{"Channel: Right"});
    Write("choice-buttons" + suffix + ".png");

    EXPECT_EQ(PresentedIn(*c.link, 10, 10), kHoverOn) << "pressed with the mouse over it";
    EXPECT_EQ(PresentedIn(*c.bypass, 10, 10), kLampOn);
    EXPECT_EQ(PresentedIn(*c.right, 6, 7), kRadioChecked);
    EXPECT_EQ(PresentedIn(*c.left, 6, 7), kRadioGround);
    EXPECT_EQ(PresentedIn(*main_, 5, 5), kBackground);
    // The labels beside the radio buttons, inside the window's picture.
    const Rect label = c.right->GetLabel()->GetFrameRect();
    // The label starts behind a square as wide as the button is high, plus a gap of 4. The right
    // edge is inclusive, so 239 is the last one that fits the window.
    EXPECT_EQ(label.x1, c.right->GetFrameRect().x1 + c.right->GetHeight() + 4);
    EXPECT_GE(c.right->GetHeight(), 12) << "the face fits";
    EXPECT_LT(label.x2, 240);

    // Released: the hover face again, and a plain button's click leaves its parameter alone.
    Post(Win::WM_LBUTTONUP, 0, *c.link, 10, 10);
    Win::PumpMessages();
    EXPECT_EQ(PresentedIn(*c.link, 10, 10), kHoverOff);
    EXPECT_FALSE(model_.link.GetValue());

    // The parameter changed elsewhere: the faces follow.
    model_.channel.SetValue(1);
    Win::PumpMessages();
    // Value 1 is the left button's number; setting it unchecks the right one too, since both watch
    // one parameter.
    EXPECT_EQ(PresentedIn(*c.left, 6, 7), kRadioChecked);
    EXPECT_EQ(PresentedIn(*c.right, 6, 7), kRadioGround);
}

TEST_F(ChoiceButtonsPicture, PostedInputChangesTheFacesAndTheParameters)
{
    Open(1.0f);
    RunThroughTheFaces("");
}

TEST_F(ChoiceButtonsPicture, AtDisplayScaleTwoTheDoubleSizedFacesAreShown)
{
    Open(2.0f);
    ASSERT_EQ(host_->GetPresentedImage()->width, 480);
    RunThroughTheFaces("@2x");
}

// Under an X server: the same layout inside a host's X11 window; a second client moves the
// pointer and clicks, and the faces are read back from the server.
class X11ChoiceButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!parent_.Open(400, 200))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        Win::ResetInputState();
        // The frame is made first and handed to the host window, and the window tree is loaded and
        // made its root before OpenAt, so the native window has its content as soon as it is
        // opened.
        frame_ = new UI::Frame(&model_.canvas, Point(0, 0), Rect(0, 239, 0, 139));
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&model_.canvas, "Main", frame_, nullptr)));
        main_ = new UI::Window(frame_, nullptr, "Main");
        main_->SetBounds(0, 0, 240, 140);
        ASSERT_TRUE(main_->LoadLayout("Choices"));
        frame_->SetBackground(kBackground, true);
        frame_->SetPaintEnabled(true);
        frame_->SetRootWindow(main_);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 239, 0, 139), true, UI::Native::HostWindowOptions(),
                      false);
        ASSERT_NE(host_->GetNativeHandle(), nullptr);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }

    // Asks the server for the pixel, so it also covers the way from the host's image to the X
    // window. Points need no scaling, as the display scale is left alone here.
    uint32_t PixelIn(const UI::Window& window, int dx, int dy) const
    {
        const Point p = window.GetFramePosition();
        return 0xFF000000u | X11Client::PixelAt(x_, p.x + dx, p.y + dy);
    }
    void Move(const UI::Window& window, int dx, int dy)
    {
        const Point p = window.GetFramePosition();
        X11Client::SendMotion(x_, p.x + dx, p.y + dy);
    }
    void Button(const UI::Window& window, int dx, int dy, bool down)
    {
        const Point p = window.GetFramePosition();
        X11Client::SendButton(x_, down, 1, p.x + dx, p.y + dy, 0, 0);
    }

    // Members are destroyed in reverse order: the host window goes before the canvas it was made
    // with and before the parent window it sits in.
    TestSupport::X11Parent parent_;
    ChoiceModel model_;
    UI::Frame* frame_ = nullptr;
    UI::Window* main_ = nullptr;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11ChoiceButtons, ASecondClientsPointerChangesTheFaces)
{
    const Choices c(*main_);
    ASSERT_TRUE(c.Complete());
    EXPECT_EQ(PixelIn(*c.link, 10, 10), kPlainOff);

    Move(*c.link, 10, 10);
    // The client's events have to reach the host and its painting has to reach the server before
    // the pixel can be read.
    TestSupport::SettleX11(2);
    EXPECT_EQ(PixelIn(*c.link, 10, 10), kHoverOff) << "the hover face";

    for (UI::Window* target : {static_cast<UI::Window*>(c.bypass), static_cast<UI::Window*>(c.right)}) {
        Move(*target, 8, 8);
        // Press and release are sent without waiting in between; the server keeps the order of one
        // client's requests.
        Button(*target, 8, 8, true);
        Button(*target, 8, 8, false);
    }
    Move(*c.link, 10, 10);
    Button(*c.link, 10, 10, true);
    TestSupport::SettleX11(2);
    EXPECT_TRUE(model_.bypass.GetValue());
    EXPECT_EQ(model_.channel.GetValue(), 2u);
    EXPECT_EQ(PixelIn(*c.link, 10, 10), kHoverOn) << "pressed with the mouse over it";
    EXPECT_EQ(PixelIn(*c.bypass, 10, 10), kLampOn);
    EXPECT_EQ(PixelIn(*c.right, 6, 7), kRadioChecked);
    EXPECT_EQ(PixelIn(*c.left, 6, 7), kRadioGround);

    Button(*c.link, 10, 10, false);
    TestSupport::SettleX11(2);
    EXPECT_EQ(PixelIn(*c.link, 10, 10), kHoverOff);
}

}  // namespace
