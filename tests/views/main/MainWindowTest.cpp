/*
 * Checks what the main window answers, builds and does on input by reading its objects and
 * parameters instead of painted pixels. Fixture tests mostly take a window from Construct or Open,
 * act on it with Click or a host selector call, then compare the parameter, the button's state or
 * the backing window's visibility. The plug-in stays while window_ is reset, so a test can open a
 * second window against the values the first one left. Two tests construct the window directly,
 * for a counting subclass and for a canvas without an owner. The resource test needs no window and
 * reads the embedded archive itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "flex/Button.h"
#include "flex/FontFace.h"
#include "flex/Image.h"
#include "flex/PrimitiveButton.h"
#include "flex/PrimitiveImageView.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Typeface.h"
#include "platform/system/Shell.h"
#include "platform/win/MessageBox.h"
#include "plugin/HostParameters.h"
#include "protocol/HostProtocol.h"
#include "tests/views/main/ProductWindowScene.h"
#include "ui/core/WindowStack.h"
#include "views/imager/ZyImagerModuleView.h"
#include "views/options/OptionDialog.h"
#include "views/shell/PluginShell.h"

namespace {

using UI::MainWindow;

class MainWindowTest : public ::testing::Test, protected MainTest::ProductWindowScene {
protected:
    // Returns the plug-in's state as raw bytes, so that two snapshots can be compared with ==
    // without naming a parameter.
    std::vector<uint8_t> State()
    {
        // The size is asked for first because GetState writes into a buffer the caller has already
        // sized.
        std::vector<uint8_t> bytes(plugin_.GetStateSize());
        plugin_.GetState(static_cast<uint32_t>(bytes.size()), bytes.data());
        return bytes;
    }
    // The host automates "Global Bypass" through its automatable list (selector 11), as a host's
    // bypass lane does.
    void HostSetsBypass(bool on)
    {
        Plugin& plugin = plugin_.GetPlugin();
        const HostParameters params(*plugin.GetTransform(), nullptr);
        // The index is looked up by group and parameter name, so reordering the automatable list
        // does not break the callers. It is an optional, and the assertion stops this helper
        // before an empty one is dereferenced.
        const std::optional<uint32_t> index = params.FindAutomatableIndex(String("Global"), String("Global Bypass"));
        ASSERT_TRUE(index);
        // A switch travels as a float here: 1.0 for on, 0.0 for off.
        HostProtocol::ParameterValueBlock block{*index, on ? 1.0f : 0.0f};
        ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                        HostProtocol::ToNumber(HostProtocol::Selector::SetParameterValue),
                                        Util::kUIThread, &plugin, &block),
                  0);
        // The idle tick and the message pump both run before the helper returns, so callers
        // compare the parameter and the button right after the call with no step of their own.
        plugin.IdleTick();
        Win::PumpMessages();
    }
    Controller::BoolParam* Bypass() { return plugin_.Global<Controller::BoolParam>("Global Bypass"); }
    // Reads the state of the primitive inside the button, not the parameter, so a test can catch a
    // button that disagrees with the value it stands for.
    static bool Active(const Brisvel::Button& button)
    {
        return button.GetPrimitive()->GetState() == Brisvel::Primitive::Button::Active;
    }
    static std::optional<Brisvel::Image> ShellImage(const Brisvel::PluginShell& shell, const char* property)
    {
        // There are two layers of optional: the outer one is empty when the typed lookup yields
        // nothing, the inner one when the property holds no image. value_or folds both into a
        // plain nullopt, so a caller cannot tell the two cases apart.
        return shell.GetPropertyHolder()
            .GetTypedProperty<std::optional<Brisvel::Image>>(String(property))
            .value_or(std::nullopt);
    }
    // The centre of a view, in the editor's points.
    static std::pair<float, float> Centre(const Brisvel::View& view)
    {
        // For a view at 0, 0 that is 50 wide and 50 high this gives 25, 25, which can be passed to
        // Click as it is.
        const Brisvel::View::Rect rect = InEditor(view);
        return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    }
};

TEST_F(MainWindowTest, TheProductsAnswersToItsBase)
{
    MainWindow& window = Construct();
    const UI::ComponentMainWindow::Options& options = window.GetOptions();
    EXPECT_FALSE(options.showIOWindows);
    EXPECT_FALSE(options.showPresets);
    EXPECT_EQ(options.headerLayoutKey, String("ShellControls_PelluxFree"));
    EXPECT_EQ(options.headerHelpTopic, 0);
    ASSERT_NE(Bypass(), nullptr);
    // Compares addresses, not values: the window has to hand out the very parameter object the
    // plug-in owns, or a change through one would not be seen through the other.
    EXPECT_EQ(window.GetGlobalBypass(), Bypass()) << "the DSP set's own \"Global Bypass\"";
    EXPECT_EQ(window.GetPlugin(), &plugin_);

    EXPECT_EQ(window.GetMainLayoutName(), String("Layout_ZyImager_MainWindow"));
    EXPECT_EQ(window.CreatePresetGroup(), nullptr);
    const UI::Dialog::OptionConfig config = window.GetOptionsDialogSettings();
    // The expected value is the comparison itself: true for index 10 and false for every other
    // index below kFlagCount. A flag added to the configuration is therefore expected to be off
    // until this line says otherwise.
    for (size_t i = 0; i < UI::Dialog::OptionConfig::kFlagCount; ++i)
        EXPECT_EQ(config.flags[i], i == 10) << "flag " << i;
    EXPECT_TRUE(config.communityAddress.IsEmpty());
    EXPECT_EQ(config.presetBrowser, nullptr);
    EXPECT_FALSE(config.analyticsKeyGiven);
    EXPECT_EQ(config.context, nullptr);
    // The page is the content the base places.
    EXPECT_EQ(window.CreateModuleView(), window.GetImagerView());
}

TEST_F(MainWindowTest, TheScreensLoadTheMainLayoutAndPlaceTheImagerPage)
{
    MainWindow& window = Open();
    EXPECT_EQ(window.GetModuleView(), window.GetImagerView());
    // A view refers to its parent weakly, so the pointer is locked before it is compared with the
    // shell's pane.
    EXPECT_EQ(window.GetImagerView()->GetParent().lock(), window.GetShell()->GetMainPane());
    UI::Window* layout = window.GetMainLayoutView()->GetWindow();
    EXPECT_EQ(layout->GetLayoutKey(), String("Layout_ZyImager_MainWindow"));
    UI::Window* tools = layout->FindChild(String("Global Tools Container"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetWidth(), 630);
    EXPECT_EQ(tools->GetHeight(), 350);
    // The same key the window gives as headerLayoutKey in its options; the two have to change
    // together.
    EXPECT_EQ(tools->GetLayoutKey(), String("ShellControls_PelluxFree"));
    UI::Window* auditioning = layout->FindChild(String("Auditioning Frame"));
    ASSERT_NE(auditioning, nullptr);
    EXPECT_EQ(auditioning->GetBounds().x1, 0);
    EXPECT_EQ(auditioning->GetBounds().y1, 0);
    // The page is bound to this instance's imager and streams.
    const UI::ZyImagerModuleView::Impl& page = window.GetImagerView()->GetImpl();
    EXPECT_NE(page.modeParam, nullptr);
    EXPECT_NE(page.audioStreamer, nullptr);
    EXPECT_NE(page.stereoizerPowerButton, nullptr);
}

TEST_F(MainWindowTest, TheHeaderCarriesTheProductsImagesAndColour)
{
    MainWindow& window = Construct();
    const Brisvel::PluginShell& shell = *window.GetShell();
    const struct {
        const char* property;
        float width, height;
    } images[] = {
        {Brisvel::PluginShellProperties::ProductNameImage::kName, 100.0f, 24.0f},
        {Brisvel::PluginShellProperties::CompanyLogoImage::kName, 96.0f, 20.0f},
    };
    // The sizes are nominal ones, independent of display scale, and match those the resource test
    // at the end expects of the title and logo files.
    for (const auto& image : images) {
        SCOPED_TRACE(image.property);
        const std::optional<Brisvel::Image> shown = ShellImage(shell, image.property);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->nominalWidth, image.width);
        EXPECT_EQ(shown->nominalHeight, image.height);
    }
    const std::optional<Brisvel::Color> background = shell.GetPropertyHolder().GetTypedProperty<Brisvel::Color>(
        String(Brisvel::PluginShellProperties::PluginBackgroundColor::kName));
    ASSERT_TRUE(background);
    // The components are bytes divided by 255: 0x13 is 19 and 19 / 255 = 0.0745098, 0x16 is 22 and
    // gives 0.0862745, 0x1A is 26 and gives 0.1019608. Together they are the colour 13161A.
    EXPECT_FLOAT_EQ(background->red, 0.0745098f);
    EXPECT_FLOAT_EQ(background->green, 0.0862745f);
    EXPECT_FLOAT_EQ(background->blue, 0.1019608f);
    EXPECT_FLOAT_EQ(background->alpha, 1.0f);

    // An image that does not load leaves the header without one, not with the family's default.
    Brisvel::PluginShell& header = *window.GetShell();
    // The path names no resource, so the load fails. The two checks below look at both ends of the
    // result: the property is empty, and the view that shows it has dropped the image it had.
    MainWindow::SetHeaderImage(header, Brisvel::PluginShellProperties::ProductNameImage::kName,
                               "UI/png/free/no-such-title.png");
    EXPECT_FALSE(ShellImage(header, Brisvel::PluginShellProperties::ProductNameImage::kName));
    EXPECT_FALSE(header.GetProductNameView()->GetImage().has_value());

    // The buttons are the header's: the window keeps none of them.
    const auto bypass = HeaderButton("Bypass");
    const auto explore = HeaderButton("Explore Pellux");
    ASSERT_NE(bypass, nullptr);
    ASSERT_NE(explore, nullptr);
    EXPECT_EQ(bypass->GetToolTipText(), String("Bypasses all processing."));
    EXPECT_EQ(explore->GetToolTipText(), String("Learn more about the Pellux product family on the Tavrion website."));
    EXPECT_EQ(window.GetVersionToggle()->GetParent().lock(), shell.GetProductLogoPane());
    EXPECT_EQ(window.GetVersionLabel()->GetParent().lock(), shell.GetHeaderContentView());
}

TEST_F(MainWindowTest, ABadgeClickShowsTheVersionAndASecondHidesIt)
{
    MainWindow& window = Open();
    Brisvel::Primitive::Label& label = *window.GetVersionLabel();
    // The text is spelled out in full, so this line has to be edited whenever the version shown by
    // the label changes.
    EXPECT_EQ(label.GetText(), String("v2.0.0.46"));
    EXPECT_EQ(label.GetTextRecord().typeface,
              Brisvel::Typeface(Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, 12.0f));
    EXPECT_EQ(label.GetTextRecord().color.ToARGB(), 0xFFA5ACB2u);
    EXPECT_FALSE(window.GetVersionVisibility()->GetValue());
    // The value and the window's visibility are checked separately, since a broken link between
    // them would leave the value right and the label wrong.
    EXPECT_FALSE(label.GetBackingWindow()->IsVisible()) << "a new window shows no version";

    const auto [x, y] = Centre(*window.GetVersionToggle());
    // Starting from hidden, three clicks give shown, hidden, shown. The third proves that the
    // badge keeps toggling and is not used up by one round.
    for (const bool shown : {true, false, true}) {
        Click(x, y);
        EXPECT_EQ(window.GetVersionVisibility()->GetValue(), shown);
        EXPECT_EQ(label.GetBackingWindow()->IsVisible(), shown);
    }
    // Nothing of it is saved: the next window starts hidden.
    window_.reset();
    // The first window is gone by now, so the reference to it from the start of the test must not
    // be used from here on.
    MainWindow& next = Open();
    EXPECT_FALSE(next.GetVersionLabel()->GetBackingWindow()->IsVisible());
}

TEST_F(MainWindowTest, TheBypassButtonFollowsTheHostAndSwitchesTheParameter)
{
    Open();
    const auto bypass = HeaderButton("Bypass");
    ASSERT_NE(bypass, nullptr);
    EXPECT_FALSE(Active(*bypass));
    // Ends with the bypass off, which is the state the clicks below start from.
    for (const bool on : {true, false}) {
        HostSetsBypass(on);
        EXPECT_EQ(Bypass()->GetValue(), on);
        EXPECT_EQ(Active(*bypass), on) << "moved without a click";
    }
    const auto [x, y] = Centre(*bypass);
    Click(x, y);
    EXPECT_TRUE(Bypass()->GetValue());
    EXPECT_TRUE(Active(*bypass));
    Click(x, y);
    EXPECT_FALSE(Bypass()->GetValue());
}

TEST_F(MainWindowTest, ExploreOpensTheProductPageOncePerClickAndChangesNothing)
{
    Open();
    const auto explore = HeaderButton("Explore Pellux");
    ASSERT_NE(explore, nullptr);
    EXPECT_EQ(MainWindow::ProductPageURL(), String("https://www.tavrion.com/inapp/pellux-imager.html"));
    // Taken before the first click and compared byte for byte after the second, so a change to
    // anything the plug-in saves would show, not just the bypass.
    const std::vector<uint8_t> before = State();
    const auto [x, y] = Centre(*explore);
    Click(x, y);
    // Comparing the whole vector checks the address and the count at once: one click adds exactly
    // one entry. The second click adds another, so a repeated address is not merged with the
    // first.
    EXPECT_EQ(opened_, std::vector<std::string>{"https://www.tavrion.com/inapp/pellux-imager.html"});
    Click(x, y);
    EXPECT_EQ(opened_.size(), 2u);
    EXPECT_EQ(State(), before) << "no parameter moved";
    EXPECT_FALSE(Bypass()->GetValue());
}

// With no program to open the page the click is not lost in silence: a warning box names the
// address, and the editor's windows wait while it is open.
TEST_F(MainWindowTest, ExploreWithNoOpenerTellsTheUserTheAddress)
{
    Open();
    const auto explore = HeaderButton("Explore Pellux");
    ASSERT_NE(explore, nullptr);
    // A launcher that returns false stands for a system that cannot open the page. The setter
    // hands back the launcher it replaced, which is kept so it can be put back.
    const Win::ProgramLauncher opener =
        Win::SetProgramLauncher([](const std::string&, const std::vector<std::string>&) { return false; });
    std::vector<Win::MessageBoxRequest> boxes;
    bool editorWaited = false;
    // The top-level window the editor lives in, as a host's.
    const Win::HWND native = parent_;
    // The script answers in place of a real box, so the test does not wait for a user. It captures
    // locals by reference and must be removed before they go out of scope.
    const Win::MessageBoxScript previous = Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& box) {
        boxes.push_back(box);
        // Has to be read while the box is open: once it closes the window takes input again, and a
        // check after the click could not see that it had waited.
        editorWaited = !Win::IsWindowEnabled(native);
        return Win::IDOK;
    });
    const auto [x, y] = Centre(*explore);
    Click(x, y);
    // Both hooks are restored before the first ASSERT below, because a failing ASSERT returns from
    // the test at once and would leave them set for later tests.
    Win::SetMessageBoxScript(previous);
    Win::SetProgramLauncher(opener);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(String::FromWide(boxes[0].caption.c_str()), String("Unable to Open Page"));
    EXPECT_EQ(String::FromWide(boxes[0].text.c_str()),
              String("The page could not be opened: https://www.tavrion.com/inapp/pellux-imager.html"));
    // One type word carries the icon and the button set in separate bit fields; each mask isolates
    // its field so the two can be compared on their own.
    EXPECT_EQ(boxes[0].type & Win::MB_ICONMASK, Win::MB_ICONWARNING);
    EXPECT_EQ(boxes[0].type & Win::MB_TYPEMASK, Win::MB_OK);
    EXPECT_TRUE(editorWaited);
    EXPECT_TRUE(Win::IsWindowEnabled(native)) << "and takes input again";
}

TEST_F(MainWindowTest, TheDefaultPanelIsTheOneUnderIdZeroOrNone)
{
    MainWindow& window = Open();
    UI::WindowStack& stack = *window.GetPanelStackView()->GetWindow();
    ASSERT_TRUE(stack.GetWindows().empty());
    // An optional around a pointer keeps two outcomes apart: empty means no signal arrived, while
    // a held null means the stack announced that no window is selected.
    std::optional<UI::Window*> shown;
    Trackable tracker;
    stack.GetWindowSignal().Connect(tracker, [&](UI::Window* selected) { shown = selected; });
    window.ShowDefaultPanel(3);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, nullptr) << "no panel 0: none shown, no failure";

    auto* other = new UI::Window(window.GetDSPFrame(), &stack, String("Other"));
    stack.AddWindow(other, 1u);
    stack.ShowWindow(other);
    EXPECT_TRUE(other->IsVisible());
    // A panel is registered under id 1 and 1 is passed, yet none is shown, because the lookup is
    // for id 0. This rules out the argument being used as an id.
    window.ShowDefaultPanel(1);
    EXPECT_EQ(*shown, nullptr);
    EXPECT_FALSE(other->IsVisible());

    // Added after the panel with id 1, so being chosen below depends on the id 0 and not on the
    // order of adding.
    auto* first = new UI::Window(window.GetDSPFrame(), &stack, String("First"));
    stack.AddWindow(first, 0u);
    // Brings the other panel forward first, so that the call below has to make a visible switch.
    stack.ShowWindow(other);
    window.ShowDefaultPanel(7);
    EXPECT_EQ(*shown, first) << "the argument is not an id";
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(other->IsVisible());
}

// The product window with the preset-group request counted.
class CountingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Counts the request and forwards it to the base, so the window under test behaves as the
    // plain one does.
    UI::PresetGroupBase* CreatePresetGroup() override
    {
        ++asked;
        return MainWindow::CreatePresetGroup();
    }
    int asked = 0;
};

TEST_F(MainWindowTest, ThePresetGroupIsNeverAskedFor)
{
    // Constructed here because the subclass is needed, so building and the first update are called
    // by hand, in that order.
    CountingWindow window(*canvas_, parent_, 0, 0, &plugin_, nullptr);
    window.BuildUI();
    window.Update();
    // Must come before the next line, whose direct call raises the counter to 1.
    EXPECT_EQ(window.asked, 0);
    EXPECT_EQ(window.CreatePresetGroup(), nullptr);
}

TEST_F(MainWindowTest, ACanvasWithoutAnOwnerFailsBeforeAnythingIsBuilt)
{
    // Owned by no shared pointer: it has no self-reference to give, as a canvas being destroyed.
    UI::Canvas expiring("UI/Layouts");
    // std::bad_weak_ptr is what shared_from_this throws for an object that no shared_ptr owns, as
    // with this canvas on the stack.
    EXPECT_THROW(MainWindow(expiring, parent_, 0, 0, &plugin_, nullptr), std::bad_weak_ptr);
    EXPECT_TRUE(expiring.GetFrames().empty()) << "no frame was made";
    EXPECT_FALSE(Bypass()->GetValue());
}

TEST_F(MainWindowTest, ClosingLeavesTheCanvasForTheNextWindowAndNoHandlerBehind)
{
    Open();
    const auto [x, y] = Centre(*window_->GetVersionToggle());
    Click(x, y);
    window_.reset();
    Win::PumpMessages();
    // The host moves the bypass with no window: nothing reaches the gone buttons.
    HostSetsBypass(true);

    // The bypass was switched on while no window existed, so no change arrives after this one
    // opens. Its button can be active only by reading the parameter's current value when it is
    // built.
    MainWindow& again = Open();
    const auto bypass = HeaderButton("Bypass");
    ASSERT_NE(bypass, nullptr);
    EXPECT_TRUE(Active(*bypass)) << "the new window shows the value it finds";
    EXPECT_EQ(again.GetCanvas(), canvas_.get());
    EXPECT_FALSE(again.GetVersionVisibility()->GetValue());
}

// Every resource the window names opens from the archive the plug-in carries.
TEST(MainWindowResources, TheImagesTheFontAndTheLayoutOpenFromTheArchive)
{
    const struct {
        const char* path;
        float width, height;
    } images[] = {
        {MainWindow::kTitleImage, 100.0f, 24.0f},
        {MainWindow::kMakerLogoImage, 96.0f, 20.0f},
        {MainWindow::kExploreIcon, 12.0f, 12.0f},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.path);
        const std::optional<Brisvel::Image> loaded = Brisvel::PluginShellProperties::LoadShellImage(image.path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->nominalWidth, image.width);
        EXPECT_EQ(loaded->nominalHeight, image.height);
        // Bitmaps are keyed by display scale, and count is 1 when that scale was loaded. Looking
        // only at the nominal size would not notice a missing variant.
        EXPECT_EQ(loaded->bitmaps.count(1.0f), 1u);
        EXPECT_EQ(loaded->bitmaps.count(2.0f), 1u) << "the @2x variant";
    }

    Util::ResourceArchive& archive = Util::ResourceArchive::Instance();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // On success data and size describe the bytes found; both variables are used again for the
    // layout below.
    ASSERT_TRUE(archive.FindEmbedded(String(MainWindow::kVersionFont), data, size));
    const std::shared_ptr<const Brisvel::FontFace> face =
        Brisvel::Typeface(Brisvel::FontResourceFile{MainWindow::kVersionFont}, 12.0f).ResolveSkTypeface();
    ASSERT_NE(face, nullptr);
    // A non-null face is not enough, since a fallback would be non-null too; the family name tells
    // them apart.
    EXPECT_EQ(face->FamilyName(), "Roboto") << "not the fallback face";

    ASSERT_TRUE(archive.FindEmbedded(String("UI/Layouts/Layout_ZyImager_MainWindow.layout"), data, size));
    // The length is given explicitly because the data is a pointer and a size, with no terminating
    // zero to rely on.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // These are the names and the key the layout test looks up in the built window, so renaming
    // one in the layout file fails here as well.
    EXPECT_NE(text.find("Name=\"Global Tools Container\""), std::string::npos);
    EXPECT_NE(text.find("Layout=\"ShellControls_PelluxFree\""), std::string::npos);
    EXPECT_NE(text.find("Name=\"Auditioning Frame\""), std::string::npos);
}

}  // namespace
