/*
 * Loads a layout from an in-memory archive and checks that the three kinds of image button are
 * created, bound to their parameters and sized. SetUp opens the library's archive for the faces,
 * registers the widget types and publishes two bool parameters under "dsp", all of which must be
 * in place before LoadLayout resolves the names. The test then changes one parameter through a
 * click and the other directly, to cover both directions of the binding.
 */
#include <string>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/support/MemoryArchive.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// The body goes in as it is, so it has to be well-formed XML.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
}

// Nothing is escaped: a quote, ampersand or angle bracket in a value would break the document.
std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// The faces come from the library's archive, the layout from one of its own.
struct ImageButtonLayout : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    // Holds the parameters by the last part of their key path: "dsp.Link" leads to this map and
    // then to its "Link".
    Controller::KeyValueCodingMap dsp;
    Controller::BoolParamMemory bypass{false};
    // Starts true, the opposite of bypass, so the Link button shows its on face from the
    // beginning.
    Controller::BoolParamMemory link{true};
    // The first two buttons are declared 10 x 10, smaller than the bounds expected after loading,
    // so the test can tell that the size comes from the images.
    TestSupport::MemoryArchive layouts{
        {{"UI/Layouts/Switches.layout",
          Document(
              "<NewChild Name=\"Reset\" Type=\"PixmapButton\" X=\"5\" Y=\"5\" Width=\"10\" Height=\"10\">" +
              Property("NormalImage", "Image", "UI/png/Buttons/Pixmap/Normal.png") +
              Property("PressedImage", "Image", "UI/png/Buttons/Pixmap/Pressed.png") +
              "</NewChild>"
              "<NewChild Name=\"Link\" Type=\"OnOffButton\" X=\"40\" Y=\"5\" Width=\"10\" Height=\"10\">" +
              Property("On Bits", "Image", "UI/png/Buttons/OnOff/On.png") +
              Property("Off Bits", "Image", "UI/png/Buttons/OnOff/Off.png") +
              Property("Clickable Area Extension", "UInt", "4") +
              Property("Controller Key Path", "KeyPath", "dsp.Link") + Property("UndoPrefix", "String", "Link") +
              "</NewChild>"
              "<NewChild Name=\"Bypass\" Type=\"MouseOverPixmapButton\" X=\"80\" Y=\"5\" Width=\"20\" "
              "Height=\"20\">" +
              Property("Image Button Not Pressed Without Mouse Over", "Image", "UI/png/Buttons/MouseOver/Off.png") +
              Property("Image Button Pressed Without Mouse Over", "Image", "UI/png/Buttons/MouseOver/On.png") +
              Property("Button Mode", "Button Mode", "mode_sticky") +
              Property("Controller Key Path", "KeyPath", "dsp.Bypass") +
              "<Child Name=\"Bypass Internal Pixmap\" X=\"0\" Y=\"0\" Width=\"20\" Height=\"20\" />"
              "</NewChild>")}}};

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so missing faces are reported
        // here and not as a null image later.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        ASSERT_TRUE(layouts.IsOpen());
        RegisterLayoutWidgetTypes(f.canvas.GetWindowFactory());
        // boost::any gives a value back only as the exact type stored, so the pointer is cast to
        // the base class first; a stored BoolParamMemory pointer would not be found as a KVCObject
        // pointer.
        dsp.SetValueForKey("Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        dsp.SetValueForKey("Link", boost::any(static_cast<Controller::KVCObject*>(&link)));
        f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        f.canvas.SetResourceArchive(layouts.archive);
    }
};

TEST_F(ImageButtonLayout, ALayoutBuildsBindsAndSizesTheImageButtons)
{
    Window main(&f.frame, nullptr, "Main");
    main.SetBounds(0, 0, 200, 100);
    ASSERT_TRUE(main.LoadLayout("Switches"));
    // The cast gives null both for a child that is missing and for one of another type, so the
    // assertions below cover both.
    auto* reset = dynamic_cast<PixmapButton*>(main.FindChild("Reset"));
    auto* linkButton = dynamic_cast<OnOffButton*>(main.FindChild("Link"));
    auto* bypassButton = dynamic_cast<MouseOverPixmapButton*>(main.FindChild("Bypass"));
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(linkButton, nullptr);
    ASSERT_NE(bypassButton, nullptr);

    // 5 to 28 with both ends included is 24 pixels each way, not the 10 of the layout.
    EXPECT_EQ(reset->GetBounds(), Rect(5, 28, 5, 28)) << "the pressed face is the larger one";
    // Compares addresses: the key path must lead to this very parameter, not to one of equal
    // value.
    EXPECT_EQ(linkButton->GetParam(), &link);
    EXPECT_EQ(linkButton->GetBounds(), Rect(40, 63, 5, 28)) << "the off face and the extension";
    EXPECT_EQ(linkButton->GetCurrentImage()->GetName(), String("UI/png/Buttons/OnOff/On.png"));
    // The parameter was true, so one click has to turn it off.
    EXPECT_TRUE(linkButton->Click());
    EXPECT_FALSE(link.GetValue());

    EXPECT_EQ(bypassButton->GetParam(), &bypass);
    EXPECT_EQ(bypassButton->GetMode(), Button::MODE_STICKY);
    EXPECT_FALSE(bypassButton->IsPressed());
    // Set from the parameter's side without a click, so the button and its picture can change only
    // by following it.
    bypass.SetValue(true);
    EXPECT_TRUE(bypassButton->IsPressed()) << "a latching mode follows the parameter";
    EXPECT_EQ(bypassButton->GetInternalPixmap()->GetImage()->GetName(), String("UI/png/Buttons/MouseOver/On.png"));
    // Relative to the button, hence 0 to 19 and not the button's own position at 80, 5.
    EXPECT_EQ(bypassButton->GetInternalPixmap()->GetBounds(), Rect(0, 19, 0, 19));
}

}  // namespace
}  // namespace UI
