/*
 * Tests the header toolbar with its preset readout and plugin name field, built from named layouts
 * inside a flex window. The fixture prepares the canvas and attaches an instance context; Build
 * then makes the toolbar, hosts it as the root view and loads the layout a test asks for. From
 * there tests drive it through layout passes, clicks, signals and parameter values, and read back
 * bounds, texts, image names or presented pixels. Nearly all of this needs Build first, since
 * view_ is empty until then.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controller/Signal.h"
#include "ui/controllers/CommonOptionsController.h"
#include "platform/win/Coordinates.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "views/options/PresetGroupBase.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxPushButton.h"

namespace {

using UI::ShellControlsShared;

// A group whose current name a test sets directly. Changing current emits nothing, so the test
// emits the group's signals itself. The starting name "<Default>" makes the readout fall back to
// the text its caller supplies.
class PresetGroup : public UI::PresetGroupBase {
public:
    String GetCurrentPresetName() const override { return current; }
    String current = "<Default>";
};

// The toolbar as the main window makes it: in the canvas's holding frame, then placed in a flex
// window 1090 wide.
class ShellControlsTest : public ShellTest::FlexHost {
protected:
    // The kind goes on to the instance context. With kind 0 the name field is shown and bound; the
    // derived fixture below passes 1 to get it hidden.
    explicit ShellControlsTest(int32_t kind = 0) : FlexHost(1090.0f, 50.0f)
    {
        // Has to precede any layout load, because layouts refer to window types and fonts by name.
        ShellTest::PrepareCanvas(*canvas_);
        attached_ = std::make_unique<ShellTest::AttachedContext>(*canvas_, kind);
    }
    ~ShellControlsTest() override
    {
        // The toolbar got the context as a raw pointer, so it has to go while attached_ is alive.
        // The window belongs to the base class and would otherwise outlast attached_, so it is
        // released here as well.
        view_.reset();
        window_.reset();
    }

    // Makes the toolbar for one layout. The toolbar belongs to view_, so the returned reference is
    // good until view_ is replaced or reset. A failed load is recorded as a test failure, but the
    // toolbar is still returned.
    ShellControlsShared& Build(const char* layout)
    {
        view_ = Quendle::MakeView<ShellControlsShared>(*canvas_, String(""), attached_->context.get());
        ShellControlsShared* toolbar = view_->GetWindow();
        window_->SetRootView(view_);
        Present();
        toolbar->SetLayoutKey(String(layout));
        EXPECT_TRUE(toolbar->LoadLayout(String(layout)));
        Present();
        return *toolbar;
    }
    // Null both when the layout has no such child and when the child is not an edit box. Call it
    // after Build, since it goes through view_.
    UI::Edit* NameField() const
    {
        return dynamic_cast<UI::Edit*>(view_->GetWindow()->FindChild(String("Plugin Name Edit Box")));
    }

    std::unique_ptr<ShellTest::AttachedContext> attached_;
    std::shared_ptr<Quendle::View<ShellControlsShared>> view_;
};

TEST_F(ShellControlsTest, ThisProductsLayoutHidesEveryButtonAndHelpStillWorks)
{
    ShellControlsShared& toolbar = Build("ShellControls_PelluxFree");
    // The buttons exist even in this layout and are merely invisible, whereas the name field is
    // not there at all.
    for (UI::Window* button : std::vector<UI::Window*>{
             toolbar.GetOptionsButton(), toolbar.GetHelpButton(), toolbar.GetUndoButton(), toolbar.GetPreviousButton(),
             toolbar.GetNextButton(), toolbar.GetPresetReadoutFrame(), toolbar.GetHistoryButton()}) {
        SCOPED_TRACE(button->GetName().Bytes());
        EXPECT_FALSE(button->IsVisible());
    }
    EXPECT_EQ(NameField(), nullptr);
    EXPECT_TRUE(toolbar.GetPresetReadout()->GetText().IsEmpty());

    int help = 0;
    Trackable tracker;
    toolbar.helpRequested.Connect(tracker, [&help] { ++help; });
    // Help is reached by command here, because its button is hidden. This must run before the
    // second toolbar is deleted below.
    EXPECT_TRUE(canvas_->GetCommandManager().InvokeCommand(String("File.Help")));
    EXPECT_EQ(help, 1);

    // The command belongs to the canvas's manager and not to one toolbar: deleting this second
    // toolbar removes it although the first is still there.
    auto* other = new ShellControlsShared(&frame(), nullptr, String("Other"), nullptr);
    delete other;
    EXPECT_EQ(canvas_->GetCommandManager().FindCommand(String("File.Help")), nullptr) << "removed with a toolbar";
}

TEST_F(ShellControlsTest, TheLayoutHookPlacesTheControlsFromTheRightEdge)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    // The expected places below all count from this right edge, so another width would make them
    // meaningless.
    ASSERT_EQ(toolbar.GetWidth(), 1090);
    // The file's places until the next layout pass.
    EXPECT_EQ(toolbar.GetHelpButton()->GetBounds().x1, 1050);
    toolbar.Layout();
    struct Case {
        UI::Window* window;
        int32_t x, y, width;
    };
    // Help ends 9 pixels before the edge: 1090 - 9 - 30 = 1051. Options, history and undo follow
    // leftwards in steps of 30. A gap of 20 puts next at 961 - 20 - 30 = 911, previous is at 881,
    // and the frame at 881 - 246 = 635. The readout's text starts 35 pixels inside the frame.
    const Case cases[] = {
        {toolbar.GetHelpButton(), 1051, 10, 30},         {toolbar.GetOptionsButton(), 1021, 10, 30},
        {toolbar.GetHistoryButton(), 991, 10, 30},       {toolbar.GetUndoButton(), 961, 10, 30},
        {toolbar.GetNextButton(), 911, 10, 30},          {toolbar.GetPreviousButton(), 881, 10, 30},
        {toolbar.GetPresetReadoutFrame(), 635, 10, 246}, {toolbar.GetPresetReadout(), 670, 18, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->GetName().Bytes());
        EXPECT_TRUE(c.window->IsVisible());
        EXPECT_EQ(c.window->GetBounds().x1, c.x);
        EXPECT_EQ(c.window->GetBounds().y1, c.y);
        // The readout has -1 in the table, which leaves its width unchecked.
        if (c.width > 0) {
            EXPECT_EQ(c.window->GetWidth(), c.width);
        }
    }
    // A narrower header moves everything with its right edge.
    toolbar.ResizeWidth(1000);
    EXPECT_EQ(toolbar.GetHelpButton()->GetBounds().x1, 961);
    EXPECT_EQ(toolbar.GetPresetReadoutFrame()->GetBounds().x1, 545);
}

// A layout may make the buttons or the header as wide as the layout reader allows: the hook's sums
// of widths never overflow (the sanitizer's run checks), and every place stays inside the window
// system's coordinate range.
TEST_F(ShellControlsTest, TheLayoutHookTakesWidthsAsLargeAsALayoutAllows)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    // 1073741822. Two such widths add up to 2147483644, which still fits in 32 signed bits; a
    // third goes past the end.
    constexpr int32_t kLargest = (1 << 30) - 2;
    const std::vector<UI::Window*> buttons{
        toolbar.GetHelpButton(), toolbar.GetOptionsButton(),  toolbar.GetHistoryButton(),     toolbar.GetUndoButton(),
        toolbar.GetNextButton(), toolbar.GetPreviousButton(), toolbar.GetPresetReadoutFrame()};
    struct Case {
        const char* what;
        int32_t header;
        int32_t button;
        int32_t helpX;
        int32_t readoutX;
    };
    // In the first row help would be at 1090 - 9 - 1073741822, far below the range, so the lower
    // limit is expected. In the last row the header and the button cancel out and leave -9, a
    // place that must come through unclamped.
    const Case cases[] = {
        {"every button as wide as allowed", 1090, kLargest, -Win::kCoordinateLimit, -Win::kCoordinateLimit},
        {"the header as wide as allowed", kLargest, 30, Win::kCoordinateLimit, Win::kCoordinateLimit},
        // The help button keeps its 9 pixels from the right edge; the sum of four widths does not fit.
        {"both", kLargest, kLargest, -9, -Win::kCoordinateLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one toolbar. Setting both the button widths and the header in each round
        // keeps a row from depending on the one before.
        for (UI::Window* button : buttons)
            button->SetWidth(c.button);
        toolbar.ResizeWidth(c.header);
        toolbar.Layout();
        EXPECT_EQ(toolbar.GetHelpButton()->GetBounds().x1, c.helpX);
        EXPECT_EQ(toolbar.GetPresetReadout()->GetBounds().x1, c.readoutX);
        for (UI::Window* window : buttons) {
            SCOPED_TRACE(window->GetName().Bytes());
            EXPECT_GE(window->GetBounds().x1, -Win::kCoordinateLimit);
            EXPECT_LE(window->GetBounds().x1, Win::kCoordinateLimit);
        }
    }
}

TEST_F(ShellControlsTest, ButtonsCarryTheirTipsModesAndSignals)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    struct Case {
        UI::PelluxPushButton* button;
        Signal<>* signal;
        const char* tip;
        UI::Button::Mode mode;
    };
    // The preset frame, options and history buttons toggle on mouse press, the others use the
    // default mode. The preset frame has no tip yet, because it gets one with the readout's text.
    const Case cases[] = {
        {toolbar.GetPresetReadoutFrame(), &toolbar.presetsRequested, "", UI::Button::MODE_TOGGLEONMOUSEPRESS},
        {toolbar.GetOptionsButton(), &toolbar.optionsRequested, "Opens the Pellux 9 Settings window",
         UI::Button::MODE_TOGGLEONMOUSEPRESS},
        {toolbar.GetPreviousButton(), &toolbar.previousPresetRequested, "Loads the previous preset",
         UI::Button::MODE_DEFAULT},
        {toolbar.GetNextButton(), &toolbar.nextPresetRequested, "Loads the next preset", UI::Button::MODE_DEFAULT},
        {toolbar.GetHistoryButton(), &toolbar.historyRequested, "Opens undo history and compare window",
         UI::Button::MODE_TOGGLEONMOUSEPRESS},
        {toolbar.GetHelpButton(), &toolbar.helpRequested, "Opens Pellux 9 Help Documentation",
         UI::Button::MODE_DEFAULT},
        {toolbar.GetUndoButton(), &toolbar.undoRequested, "Undoes the last action", UI::Button::MODE_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->GetName().Bytes());
        EXPECT_EQ(c.button->GetToolTipText(), String(c.tip));
        EXPECT_EQ(c.button->GetMode(), c.mode);
        int heard = 0;
        Trackable tracker;
        c.signal->Connect(tracker, [&heard] { ++heard; });
        // One click must give exactly one signal, for the toggling buttons as well.
        c.button->Click();
        EXPECT_EQ(heard, 1);
    }
}

TEST_F(ShellControlsTest, TheReadoutShortensLongNamesAndMarksModifiedOnce)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    UI::Text* readout = toolbar.GetPresetReadout();
    const String longName("A preset whose name is far too long to fit into the readout of the header");
    toolbar.SetPresetReadoutText(longName);
    const std::string shown = readout->GetText().Bytes();
    EXPECT_LT(shown.size(), longName.Bytes().size());
    // The ellipsis character takes three bytes in UTF-8, hence the last three. A text shorter than
    // that would make the subtraction wrap around and substr throw.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_LE(readout->MeasureText(readout->GetText()), ShellControlsShared::kReadoutWidth);
    // The frame's tip keeps the full name, so shortening the readout loses nothing for the user.
    EXPECT_EQ(toolbar.GetPresetReadoutFrame()->GetToolTipText(), longName);

    struct Step {
        bool modified;
        const char* name;
        const char* shown;
    };
    // The repeated first row shows that a second mark adds no second asterisk. In the last row the
    // text is already unmarked, so it stays "Wide" and the other name is not taken over.
    const Step steps[] = {
        {true, "Wide", "*Wide"},
        {true, "Wide", "*Wide"},
        {false, "Wide", "Wide"},
        {false, "Other", "Wide"},
    };
    toolbar.SetPresetReadoutText(String("Wide"));
    for (const Step& step : steps) {
        toolbar.SetPresetModified(step.modified, String(step.name));
        EXPECT_EQ(readout->GetText(), String(step.shown));
    }

    PresetGroup group;
    // While the group reports "<Default>" the given text appears without an asterisk, even though
    // modified is true. A real name gets the mark.
    toolbar.ShowCurrentPreset(group, String("Presets"), true);
    EXPECT_EQ(readout->GetText(), String("Presets"));
    group.current = "Vocal Air";
    toolbar.ShowCurrentPreset(group, String("Presets"), true);
    EXPECT_EQ(readout->GetText(), String("*Vocal Air"));

    // Connecting shows the given text, although current is already "Vocal Air"; the name appears
    // with the reloaded signal.
    toolbar.ConnectPresetGroup(group, String("Presets"));
    EXPECT_EQ(readout->GetText(), String("Presets"));
    group.reloaded.Emit();
    EXPECT_EQ(readout->GetText(), String("Vocal Air"));
    bool modified = true;
    group.modifiedChanged.Emit(modified);
    EXPECT_EQ(readout->GetText(), String("*Vocal Air"));
    String name("Drums");
    // The name comes from the signal, as current is still "Vocal Air", and it replaces the marked
    // text without an asterisk.
    group.nameChanged.Emit(name);
    EXPECT_EQ(readout->GetText(), String("Drums"));

    EXPECT_FALSE(toolbar.GetPresetReadoutFrame()->IsPressed());
    toolbar.SetPresetPressed(true);
    EXPECT_TRUE(toolbar.GetPresetReadoutFrame()->IsPressed());
}

TEST_F(ShellControlsTest, TheNameFieldShowsAndStoresThePluginName)
{
    Build("HeaderControls_Component");
    UI::Edit* field = NameField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsVisible());
    EXPECT_TRUE(view_->GetWindow()->FindChild(String("Plugin Name Edit Enclosure"))->IsVisible());
    EXPECT_TRUE(field->elideLongText);
    Controller::Param<String>* name = attached_->PluginName();
    ASSERT_NE(name, nullptr);

    struct Case {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // The order matters: an empty commit is refused and the field returns to the value stored by
    // the row before. Three spaces are not empty and are stored untrimmed.
    const Case cases[] = {
        {"Lead Vox", "Lead Vox", "Lead Vox"},
        {"", "Lead Vox", "Lead Vox"},
        {"   ", "   ", "   "},
        {"Bus 2", "Bus 2", "Bus 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetText(String(c.typed));
        field->editCommitted.Emit();
        EXPECT_EQ(name->GetValue(), String(c.stored));
        EXPECT_EQ(field->GetText(), String(c.shown));
    }
    // A state loaded from the host shows at once.
    name->SetValue(String("From Session"));
    EXPECT_EQ(field->GetText(), String("From Session"));
}

TEST_F(ShellControlsTest, AnUpdateReplySwapsTheOptionsImages)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    UI::PelluxPushButton* options = toolbar.GetOptionsButton();
    // Joins the normal and pressed image names so that one comparison covers both. A property that
    // is not set leaves its side of the bar empty.
    auto images = [options] {
        return options->GetStringProperty(UI::PelluxPushButton::kBitsNormal).value_or(String()).Bytes() + "|" +
               options->GetStringProperty(UI::PelluxPushButton::kBitsPressed).value_or(String()).Bytes();
    };
    const std::string plain =
        std::string(ShellControlsShared::kOptionsImage) + "|" + ShellControlsShared::kOptionsPressedImage;
    const std::string update =
        std::string(ShellControlsShared::kOptionsUpdateImage) + "|" + ShellControlsShared::kOptionsUpdatePressedImage;
    EXPECT_EQ(images(), plain);
    Controller::CommonOptionsController& common = *attached_->context->GetCommonOptionsController();
    struct Step {
        std::optional<bool> reply;
        const std::string& expected;
    };
    // A reply without a value counts as no update. It comes after a true reply, so the plain
    // images have to be restored and not merely left in place.
    const Step steps[] = {{true, update}, {false, plain}, {true, update}, {std::nullopt, plain}};
    for (const Step& step : steps) {
        common.OnUpdateCheckReply(step.reply);
        EXPECT_EQ(images(), step.expected);
    }
    EXPECT_NE(options->GetNormalImage(), nullptr) << "the images are in the archive";
}

class ShellControlsKindOneTest : public ShellControlsTest {
protected:
    ShellControlsKindOneTest() : ShellControlsTest(1) {}
};

TEST_F(ShellControlsKindOneTest, TheNameFieldStaysHidden)
{
    Build("HeaderControls_Component");
    // With this kind the field still exists and is only hidden, unlike in the layout that has no
    // field.
    ASSERT_NE(NameField(), nullptr);
    EXPECT_FALSE(NameField()->IsVisible());
    EXPECT_FALSE(view_->GetWindow()->FindChild(String("Plugin Name Edit Enclosure"))->IsVisible());
    // The parameter itself exists for this kind too; the hidden field just does not follow it.
    attached_->PluginName()->SetValue(String("Ignored"));
    EXPECT_TRUE(NameField()->GetText().IsEmpty()) << "not bound";
}

TEST_F(ShellControlsTest, TheHeaderToolbarPaintsItsButtons)
{
    ShellControlsShared& toolbar = Build("HeaderControls_Component");
    toolbar.SetPresetReadoutText(String("Default Preset"));
    Present();
    struct Probe {
        const char* what;
        int32_t x, y;
        uint32_t color;
    };
    // Points a few pixels inside the top left corners: 1054, 14 is 3 right of and 4 below the help
    // button's 1051, 10.
    const Probe probes[] = {
        {"help button", 1054, 14, 0xFF566068u},   {"options button", 1024, 14, 0xFF566068u},
        {"history button", 994, 14, 0xFF566068u}, {"undo button", 964, 14, 0xFF566068u},
        {"readout frame", 640, 25, 0xFF313A42u},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(Presented(probe.x, probe.y), probe.color) << std::hex << Presented(probe.x, probe.y);
    }
    // The readout's letters lie in the frame, right of its x.
    int lettered = 0;
    for (int32_t y = 18; y < 34; ++y)
        for (int32_t x = 670; x < 760; ++x)
            lettered += (Presented(x, y) & 0x00FF0000u) > 0x00900000u ? 1 : 0;
    EXPECT_GT(lettered, 20);
    Write("header-toolbar.png");
}

}  // namespace
