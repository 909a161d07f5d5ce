/*
 * Exercises the palette editor through its controls and compares four things that must agree: the
 * live palette, the editor's entries, the list's texts and the settings store. The main fixture
 * opens the editor on an unnamed canvas over a fake registry, with a hand-driven clock and, for
 * the eyedroppers, a scripted screen. Edits go into the palette at once but merely mark it as
 * changed; the refresh timer then tells the other windows, while Load tells them right away. The
 * values that Reset returns to are taken when the editor is built, so the palette has to be in
 * place before that.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/Trackable.h"
#include "design/ColorPicker.h"
#include "platform/registry/Registry.h"
#include "platform/system/TickCount.h"
#include "platform/win/ScreenPixel.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/palette/Palette.h"
#include "design/PaletteEditor.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"

namespace {

using UI::PaletteEditor;
using UI::Rect;

// A palette small enough to know by heart: two colours that are equal, one that differs from them
// only in alpha, a name that is a colour and an alpha at once, and names whose byte order differs
// from their alphabetical one.
std::shared_ptr<UI::Palette> SmallPalette()
{
    // Several tests count on the exact contents: six colours with five distinct values, two
    // alphas, one bool and one int. That makes ten entries but nine rows, as Background appears in
    // two tables. A new entry here changes the expected rows, swatches and number of saved values.
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("Zeta", 0xFFFF0000u);
    palette->SetColor("apple", 0xFF00FF00u);
    palette->SetColor("Background", 0xFF202020u);
    palette->SetColor("Border", 0xFF202020u);
    palette->SetColor("BorderGlass", 0x80202020u);
    palette->SetColor("Blue", 0xFF0000FFu);
    palette->SetAlpha("Background", 0x10);
    palette->SetAlpha("FadeAlpha", 0x80);
    palette->SetBool("ShowGrid", true);
    palette->SetInt("Margin", -5);
    return palette;
}

// Counts how often its window re-read the palette.
class PaletteProbe : public UI::Window {
public:
    using UI::Window::Window;
    // Counts notifications and not edits: many edits followed by one timer tick add one.
    void OnPaletteChanged() override { ++reads; }
    int reads = 0;
};

// Notes the cursor the user sees whenever a saved palette value is read, written or deleted.
class WatchedRegistry : public TestSupport::FakeRegistry {
public:
    std::vector<UI::Cursor::CursorShape> shapes;

    // The cursor is noted before the call is passed on, so the shape belongs to the moment the
    // store is touched.
    std::optional<Registry::Data> ReadValue(const std::string& key, const std::string& name) override
    {
        Note(name);
        return FakeRegistry::ReadValue(key, name);
    }
    bool WriteValue(const std::string& key, const std::string& name, const Registry::Data& data) override
    {
        Note(name);
        return FakeRegistry::WriteValue(key, name, data);
    }
    bool DeleteValue(const std::string& key, const std::string& name) override
    {
        Note(name);
        return FakeRegistry::DeleteValue(key, name);
    }

private:
    // Filters by value name, so accesses such as the one to CustomPaletteEnable leave no trace.
    void Note(const std::string& name)
    {
        for (const char* prefix : {"Color.", "Alpha.", "Bool.", "Int."}) {
            // A search from the back that may start no later than position 0 is a test for a
            // leading prefix: Color.Zeta matches, CustomPaletteEnable does not.
            if (name.rfind(prefix, 0) == 0) {
                shapes.push_back(UI::Cursor::GetSystemCursor().GetShownShape());
                // Stops at the first matching prefix, so one access adds one shape.
                return;
            }
        }
    }
};

// Owns a canvas without a name and hands the editor its settings file directly, so nothing here
// depends on the registry of the current user. Tests call Open themselves because some of them
// need to prepare a palette first.
class PaletteEditorTest : public ::testing::Test {
protected:
    ~PaletteEditorTest() override
    {
        pickerHostClosed_ = true;
        // The windows are closed here, before the canvas member that they were created on is
        // destroyed. The pump then clears the messages they leave behind.
        host_.reset();
        other_.reset();
        Win::PumpMessages();
        // Key state and scripted screen are shared by all tests in the process. The export test,
        // for one, presses Ctrl, Shift and Alt and does not release them itself.
        Win::ResetInputState();
        Win::SetScriptedScreen(0, 0, {});
    }

    // Builds the window by hand instead of through the canvas, so the tests hold the host and the
    // editor directly. A null palette is allowed and gives an editor without rows.
    void Open(std::shared_ptr<UI::Palette> palette = SmallPalette())
    {
        // Must precede the editor's construction, which takes its rows and its reset values from
        // the palette it finds.
        canvas_.SetPalette(std::move(palette));
        // Fixes the monitor and its work area, so that window placement doesn't depend on the
        // machine the test runs on.
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host_.reset(
            static_cast<UI::Native::HostWindowWindows*>(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
                &canvas_, "PaletteEditor Host Window", nullptr, settings_.get())));
        UI::Frame* const frame = host_->GetFrame();
        // The frame gets the editor as its root window; the fixture keeps a plain pointer for
        // access and does not delete it.
        editor_ = new PaletteEditor(frame, settings_);
        frame->SetRootWindow(editor_);
        frame->SetPaintEnabled(true);
        UI::Native::HostWindowOptions options;
        options.popup = true;
        // Both ends of the ranges count, so the client area is 500 x 400 pixels. The expected
        // layout numbers below derive from that.
        host_->OpenAt(nullptr, nullptr, "Palette Editor", Rect(0, 499, 0, 399), true, options, false);
        // Runs the first paint, so that a presented image is there as soon as Open returns.
        Win::PumpMessages();
    }

    // Gives null both for a missing child and for one of another type, so a null check on the
    // result also checks the control's type.
    template <typename T>
    T* Child(const char* name) const
    {
        return dynamic_cast<T*>(editor_->FindChild(name));
    }
    // Looks in the list and not in the entries: a row that the search has filtered out gives null.
    UI::ListBoxItem* Item(const char* name) const
    {
        const std::optional<uint32_t> index = editor_->GetList()->FindItem(name);
        return index ? editor_->GetList()->GetItem(*index) : nullptr;
    }
    // Returns the bare names in list order. The value that a colour row displays is part of
    // GetShownText, not of the item text used here.
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < editor_->GetList()->GetItemCount(); ++i)
            names.push_back(editor_->GetList()->GetItemText(i).Bytes());
        return names;
    }
    // Reports in list order whatever the order of the clicks: Zeta and then Blue selected gives
    // Blue, Zeta.
    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < editor_->GetList()->GetItemCount(); ++i) {
            if (editor_->GetList()->GetItem(i)->IsSelected())
                names.push_back(editor_->GetList()->GetItemText(i).Bytes());
        }
        return names;
    }
    // A user's click on the item (with Ctrl: added to the selection or taken out of it); the list
    // selects it and reports the selection.
    void Click(const char* name, bool ctrl = false)
    {
        UI::ListBox* const list = editor_->GetList();
        const std::optional<uint32_t> index = list->FindItem(name);
        ASSERT_TRUE(index) << name;
        // The item's rectangle is in frame coordinates but the list's handlers take points
        // relative to the list, so the list's position is subtracted. With the list at (10, 10), a
        // cell starting at frame x 10 is pressed at list x 50.
        const Rect cell = list->GetItem(*index)->GetFrameRect();
        const UI::Point centre(cell.x1 + 50 - list->GetFramePosition().x,
                               cell.y1 + static_cast<int32_t>(cell.Height()) / 2 - list->GetFramePosition().y);
        const uint32_t modifiers = ctrl ? UI::Frame::kCtrl : 0u;
        list->OnLeftDown(centre, modifiers);
        list->OnLeftUp(centre, modifiers);
    }
    // Does what typing and then committing does; the text alone would leave the list as it was.
    void Search(const char* text)
    {
        editor_->GetSearchField()->SetText(text);
        editor_->GetSearchField()->editCommitted.Emit();
    }
    // Gives the place in the editor's entries, which is not the place in the list once a search
    // hides rows. An unknown name is recorded as a failure and gives the number of rows.
    size_t Row(const char* name) const
    {
        const auto& rows = editor_->GetEntries();
        for (size_t j = 0; j < rows.size(); ++j) {
            if (rows[j].name == String(name))
                return j;
        }
        ADD_FAILURE() << "no row " << name;
        return rows.size();
    }
    // Needs a canvas that has a palette; the test without one asks the canvas directly.
    UI::Palette& Live() const { return *canvas_.GetPalette(); }
    // The picker reporting a change of the user's.
    static void UserChange(UI::ColorPicker& picker, uint32_t color) { picker.UserColorChanged.Emit(color); }
    std::string Clipboard() const { return Util::GetClipboardText(nullptr, 1u << 20).Bytes(); }

    TestSupport::ManualTickCount clock_{5000};
    // Declared after the clock it refers to, so it is destroyed first.
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<WatchedRegistry> registry_ = std::make_shared<WatchedRegistry>();
    std::shared_ptr<Util::ConfigFile> settings_ = std::make_shared<Util::ConfigFile>("SOFTWARE/Tavrion", registry_);
    // Stands before the two hosts below, so it outlives them even if a host was not reset by hand.
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> other_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    PaletteEditor* editor_ = nullptr;
    bool pickerHostClosed_ = false;
};

TEST_F(PaletteEditorTest, BuildsItsChildrenWithTheirTextsToolTipsAndPlaces)
{
    Open();
    // An empty bounds field means that the place is checked further down, where it can be computed
    // from the search field.
    struct Case {
        const char* name;
        const char* caption;
        const char* tip;
        Rect bounds;
    };
    // The client area is 500 x 400.
    const Case buttons[] = {
        {"Color Set PushButton", "Set color", "Shows a dialog for setting selected palette entries", {}},
        {"Color Reset PushButton", "Reset item", "Resets selected palette entries to their default colors", {}},
        {"Color Find PushButton",
         "Find color",
         "Click on this button and drag over the screen, to select palette entries matching the color under the "
         "cursor",
         {}},
        {"Color Grab PushButton",
         "Grab color",
         "Click on this button and drag over the screen, to set selected palette entries to the color under the "
         "cursor",
         {}},
        {"Reset PushButton", "Reset all",
         "Resets all colors to their default values and clears any saved palette entries", Rect(270, 339, 375, 394)},
        {"Save PushButton", "Save",
         "Saves all palette entries, they will be automatically loaded at startup time in the future",
         Rect(345, 414, 375, 394)},
        {"Load PushButton", "Load", "Reverts to currently saved palette entries", Rect(420, 489, 375, 394)},
    };
    // The bottom row is laid out from the right edge. In a client area 500 wide, Load ends at 489
    // and starts 69 before that, at 420; Save and Reset all each start 75 further left, at 345 and
    // 270. The row ends at 394, 5 pixels above the bottom edge.
    for (const Case& c : buttons) {
        SCOPED_TRACE(c.name);
        auto* const button = Child<UI::SimplePushButton>(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetToolTipText(), String(c.tip));
        if (!c.bounds.IsEmpty()) {
            EXPECT_EQ(button->GetBounds(), c.bounds);
        }
        EXPECT_EQ(button->GetWidth(), 70);
        EXPECT_EQ(button->GetHeight(), 20);
    }
    EXPECT_TRUE(Child<UI::Button>("Save PushButton")->GetRightClicksEnabled());
    // Both eyedropper buttons must act on the press, as the drag that follows happens while the
    // mouse button is still down.
    EXPECT_EQ(Child<UI::Button>("Color Find PushButton")->GetMode(), UI::Button::MODE_EMITONMOUSEPRESS);
    EXPECT_EQ(Child<UI::Button>("Color Grab PushButton")->GetMode(), UI::Button::MODE_EMITONMOUSEPRESS);

    auto* const list = Child<UI::ListBox>("Color ListBox");
    ASSERT_NE(list, nullptr);
    // Leaves a margin of 10 at the left, top and right, and 110 pixels at the bottom for the other
    // controls: 400 - 110 - 1 is 289.
    EXPECT_EQ(list->GetBounds(), Rect(10, 489, 10, 289));
    EXPECT_TRUE(list->multiSelect);
    auto* const label = Child<UI::Text>("Search Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), String("Show palette entries containing:"));
    EXPECT_EQ(label->GetBounds().x1, 10);
    EXPECT_EQ(label->GetBounds().y1, 289 + 8);
    auto* const search = Child<UI::SimpleEdit>("Search Edit");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetBounds(), Rect(label->GetBounds().x2 + 5, label->GetBounds().x2 + 112,
                                        label->GetBounds().y1 - 3, label->GetBounds().y1 + 16));
    // The four editing buttons in a row below the search field, 6 pixels apart.
    const int32_t rowTop = search->GetBounds().y2 + 6;
    int32_t left = 10;
    for (const char* name :
         {"Color Set PushButton", "Color Reset PushButton", "Color Find PushButton", "Color Grab PushButton"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Child<UI::Window>(name)->GetBounds(), Rect(left, left + 69, rowTop, rowTop + 19));
        // Each button is 70 wide and the next starts 75 further on: 10, 85, 160, 235. That leaves
        // left at 310 for the swatch checked next.
        left += 75;
    }
    auto* const swatch = Child<UI::Box>("Eyedropper Swatch");
    ASSERT_NE(swatch, nullptr);
    EXPECT_FALSE(swatch->IsVisible());
    // The swatch is 25 pixels square and centred on the buttons, whose middle is at rowTop + 10;
    // 12 pixels to each side of that line make its height.
    EXPECT_EQ(swatch->GetBounds(), Rect(left, left + 24, rowTop + 10 - 12, rowTop + 10 - 12 + 24));
    ASSERT_NE(swatch->FindChild("Swatch Border"), nullptr);
    auto* const box = Child<UI::CheckBox>("Auto-Select Similar CheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(box->GetBounds(), Rect(10, 23, rowTop + 19 + 11, rowTop + 19 + 24));
    auto* const count = Child<UI::Text>("Num Colors Label");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetBounds().y1, box->GetBounds().y2 + 16);
    ASSERT_NE(Child<UI::Text>("Eyedropper Color Text"), nullptr);

    // Nothing is selected yet: the selection's buttons are off, Load and Save on.
    EXPECT_FALSE(Child<UI::Window>("Color Set PushButton")->IsEnabled());
    EXPECT_FALSE(Child<UI::Window>("Color Reset PushButton")->IsEnabled());
    EXPECT_FALSE(Child<UI::Window>("Color Grab PushButton")->IsEnabled());
    EXPECT_TRUE(Child<UI::Window>("Color Find PushButton")->IsEnabled());

    // A resize lays out again from the new size.
    editor_->SetBounds(0, 0, 600, 300);
    // Layout is called by hand, so the new places can be checked without waiting for a paint. The
    // same margins apply: Load ends at 600 - 11, which is 589, and the list ends at 300 - 111,
    // which is 189.
    editor_->Layout();
    EXPECT_EQ(list->GetBounds(), Rect(10, 589, 10, 189));
    EXPECT_EQ(Child<UI::Window>("Load PushButton")->GetBounds(), Rect(520, 589, 275, 294));
}

TEST_F(PaletteEditorTest, PaintsItsGreyBehindTheChildren)
{
    Open();
    const UI::Native::DIBSection* image = host_->GetPresentedImage();
    ASSERT_NE(image, nullptr);
    const auto at = [image](int32_t x, int32_t y) { return image->pixels[y * image->stride + x] | 0xFF000000u; };
    // Samples the margin around the list and then a point in the bottom row to the left of its
    // first button, which starts at x 270. Both show the editor's own background.
    EXPECT_EQ(at(3, 3), PaletteEditor::kBackground);
    EXPECT_EQ(at(250, 392), PaletteEditor::kBackground);
    EXPECT_EQ(at(100, 100), 0xFFFFFFFFu) << "the list's own white";
}

TEST_F(PaletteEditorTest, RowsAreOnePerNameInByteOrderWithTheFirstTablesKind)
{
    Open();
    const std::vector<std::string> expected = {"Background", "Blue",     "Border", "BorderGlass", "FadeAlpha",
                                               "Margin",     "ShowGrid", "Zeta",   "apple"};
    // Upper-case letters sort before lower-case ones in byte order, so apple comes last, after
    // Zeta.
    EXPECT_EQ(ShownNames(), expected);
    ASSERT_EQ(editor_->GetEntries().size(), expected.size());
    const PaletteEditor::Entry& background = editor_->GetEntries()[Row("Background")];
    EXPECT_EQ(background.kind, PaletteEditor::Color) << "the colour table wins over the alpha table";
    // A colour row has no parameter for a number; it is edited through the picker.
    EXPECT_FALSE(background.valueParam);
    EXPECT_EQ(editor_->GetEntries()[Row("FadeAlpha")].kind, PaletteEditor::Alpha);
    EXPECT_EQ(editor_->GetEntries()[Row("ShowGrid")].kind, PaletteEditor::Bool);
    EXPECT_EQ(editor_->GetEntries()[Row("Margin")].kind, PaletteEditor::Int);

    struct Shown {
        const char* name;
        const char* text;
    };
    // A colour shows its hex value, and its alpha as well when that isn't 0xFF. The other kinds
    // show the bare name, because their value is in the cell beside it.
    for (const Shown& s : {Shown{"Blue", "Blue: 0x0000FF"}, Shown{"BorderGlass", "BorderGlass: 0x202020 (alpha: 0x80)"},
                           Shown{"FadeAlpha", "FadeAlpha"}, Shown{"Margin", "Margin"}}) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(Item(s.name), nullptr);
        EXPECT_EQ(Item(s.name)->GetShownText(), String(s.text));
    }
    // Alpha and int rows edit through a value cell, bool rows through a check box, 14 high.
    for (const char* name : {"FadeAlpha", "Margin"}) {
        SCOPED_TRACE(name);
        UI::Window* const cell = Item(name)->GetValueCell().window;
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetName(), String("Scrub Text"));
        // Both ends included, the cell is 25 wide and 14 high.
        EXPECT_EQ(cell->GetBounds(), Rect(4, 28, 2, 15));
    }
    EXPECT_EQ(Child<UI::Window>("Color ListBox") != nullptr, true);
    UI::Window* const check = Item("ShowGrid")->GetBoolCell().window;
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetName(), String("Checkbox"));
    EXPECT_TRUE(dynamic_cast<UI::CheckBox*>(check)->IsChecked());
    EXPECT_EQ(Item("Blue")->GetValueCell().window, nullptr);
}

TEST_F(PaletteEditorTest, ACanvasWithoutPaletteListsNothing)
{
    Open(nullptr);
    EXPECT_TRUE(editor_->GetEntries().empty());
    EXPECT_EQ(editor_->GetList()->GetItemCount(), 0u);
    // Without a palette these calls must neither fail nor bring a palette into being, which the
    // last check confirms.
    editor_->SetSelectedColors(0xFF123456u);
    editor_->ResetEntries(false);
    EXPECT_EQ(canvas_.GetPalette(), nullptr);
}

TEST_F(PaletteEditorTest, TheSearchRunsOnCommitAndIgnoresLetterCase)
{
    Open(std::make_shared<UI::PelluxPalette>());
    const uint32_t all = editor_->GetList()->GetItemCount();
    EXPECT_EQ(all, editor_->GetEntries().size());
    editor_->GetSearchField()->SetText("COLOR");
    EXPECT_EQ(editor_->GetList()->GetItemCount(), all) << "typing alone does not filter";
    editor_->GetSearchField()->editCommitted.Emit();
    EXPECT_LT(editor_->GetList()->GetItemCount(), all);
    EXPECT_TRUE(editor_->GetList()->FindItem("DialogBackgroundColor"));
    // The search was typed in capitals. Lowering each shown name before looking for the word
    // proves that the match ignores case.
    for (const std::string& name : ShownNames())
        EXPECT_NE(String(name.c_str()).ToLower().Bytes().find("color"), std::string::npos) << name;
    Search("");
    // An empty search lifts the filter and brings each row back.
    EXPECT_EQ(editor_->GetList()->GetItemCount(), all);
}

TEST_F(PaletteEditorTest, AutoSelectTakesExactlyEqualColoursAndTheCountFollows)
{
    Open();
    Click("Background");
    // Border joins because its value equals that of the clicked row in all four bytes. BorderGlass
    // has the same red, green and blue but alpha 0x80, so it stays out.
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Background", "Border"}))
        << "not BorderGlass, which differs only in alpha";
    EXPECT_EQ(Child<UI::Text>("Num Colors Label")->GetText(), String("2 colors selected"));
    // One remembered colour per selected colour row; these are what a later reject puts back.
    EXPECT_EQ(editor_->GetRememberedColors().size(), 2u);
    EXPECT_EQ(editor_->GetColorPicker()->GetColor(), 0xFF202020u);
    EXPECT_TRUE(Child<UI::Window>("Color Set PushButton")->IsEnabled());
    EXPECT_TRUE(Child<UI::Window>("Color Grab PushButton")->IsEnabled());

    Click("Blue");
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Blue"}));
    // The count is shown from two colours upwards; for a single one the label stays empty.
    EXPECT_EQ(Child<UI::Text>("Num Colors Label")->GetText(), String(""));

    // Without auto-select a click takes only its own row; switching it back on completes the set.
    Child<UI::CheckBox>("Auto-Select Similar CheckBox")->GetParam()->SetValue(false);
    Click("Border");
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Border"}));
    // Switching the option on acts on the present selection at once, without a new click.
    Child<UI::CheckBox>("Auto-Select Similar CheckBox")->GetParam()->SetValue(true);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Background", "Border"}));

    // Only rows without a colour: nothing to set or grab, but something to reset.
    Click("FadeAlpha");
    // Held Ctrl adds this row to the one already selected instead of replacing it.
    Click("Margin", true);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"FadeAlpha", "Margin"}));
    EXPECT_FALSE(Child<UI::Window>("Color Set PushButton")->IsEnabled());
    EXPECT_FALSE(Child<UI::Window>("Color Grab PushButton")->IsEnabled());
    EXPECT_TRUE(Child<UI::Window>("Color Reset PushButton")->IsEnabled());
    EXPECT_EQ(Child<UI::Text>("Num Colors Label")->GetText(), String(""));
    // Rows without a colour leave nothing that a rejected pick could restore.
    EXPECT_TRUE(editor_->GetRememberedColors().empty());
}

TEST_F(PaletteEditorTest, ValueCellsRoundIntoThePaletteAndMarkIt)
{
    Open();
    struct Case {
        const char* row;
        float value;
        int32_t expected;
    };
    // Halves round away from zero: 12.5 gives 13, 2.5 gives 3 and -2.5 gives -3. Alphas are also
    // held to 0 to 255, so 300 ends at 255 and -3 at 0, while ints may be negative.
    const Case cases[] = {
        {"FadeAlpha", 255.6f, 255}, {"FadeAlpha", 300.0f, 255}, {"FadeAlpha", -0.4f, 0}, {"FadeAlpha", -3.0f, 0},
        {"FadeAlpha", 12.5f, 13},   {"Margin", 2.5f, 3},        {"Margin", -2.5f, -3},   {"Margin", 0.4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.value);
        // The refresh clears the changed mark that the previous case left, so the check after the
        // edit sees this case's own mark.
        editor_->OnRefreshTimer();
        ASSERT_FALSE(editor_->IsPaletteChanged());
        const PaletteEditor::Entry& row = editor_->GetEntries()[Row(c.row)];
        // Starts each case from 7. Neighbouring cases share an expected result, such as 255 twice
        // in a row, and would otherwise pass on the value left by the one before.
        row.valueParam->SetValue(7.0f);
        row.valueParam->SetValue(c.value);
        EXPECT_TRUE(editor_->IsPaletteChanged());
        if (row.kind == PaletteEditor::Alpha) {
            EXPECT_EQ(Live().GetAlpha(c.row), static_cast<uint8_t>(c.expected));
            // The entry keeps its own copy of the value beside the palette's, and an edit has to
            // update both.
            EXPECT_EQ(row.alpha, static_cast<uint8_t>(c.expected));
        } else {
            EXPECT_EQ(Live().GetInt(c.row), c.expected);
            EXPECT_EQ(row.intValue, c.expected);
        }
    }
    // The value cell edits the row's own param.
    auto* const cell = dynamic_cast<UI::ScrubText*>(Item("FadeAlpha")->GetValueCell().window);
    ASSERT_NE(cell, nullptr);
    // The cell and the entry share one parameter object, so a change made through either is seen
    // by both.
    EXPECT_EQ(cell->GetParam(), editor_->GetEntries()[Row("FadeAlpha")].valueParam.get());
    EXPECT_TRUE(cell->dottedUnderline);
    // The bool cell toggles the palette's bool; a row index past the rows does nothing.
    editor_->OnRefreshTimer();
    dynamic_cast<UI::CheckBox*>(Item("ShowGrid")->GetBoolCell().window)->GetParam()->SetValue(false);
    EXPECT_EQ(Live().GetBool("ShowGrid"), false);
    EXPECT_TRUE(editor_->IsPaletteChanged());
    editor_->OnRefreshTimer();
    // One past the last row, and then a colour row, which has no parameter of its own: neither
    // call may mark the palette.
    editor_->OnRowValueChanged(editor_->GetEntries().size());
    editor_->OnRowValueChanged(Row("Blue"));
    EXPECT_FALSE(editor_->IsPaletteChanged());
}

TEST_F(PaletteEditorTest, ThePickerWritesLiveAndRejectPutsBackTheColoursOfTheSelection)
{
    Open();
    Click("Background");
    UI::Native::HostWindow* const pickerHost = editor_->GetColorPickerHostWindow();
    ASSERT_NE(pickerHost, nullptr);
    EXPECT_EQ(pickerHost->GetName(), String("ColorPicker Host Window"));
    EXPECT_EQ(pickerHost->GetTitle(), String("Choose Color"));
    // The picker's window exists from the start but stays hidden until the user asks for it.
    EXPECT_FALSE(pickerHost->IsVisible());
    Child<UI::Button>("Color Set PushButton")->GetClickedSignal().Emit();
    EXPECT_TRUE(pickerHost->IsVisible());
    UI::ColorPicker* const picker = editor_->GetColorPicker();
    EXPECT_EQ(picker->GetColor(), 0xFF202020u);

    // A drag on the picker's red slider, shown in "Sliders": every selected row follows at once.
    picker->GetControlModeComboBox()->CommitSelection(UI::ColorPicker::kSliders);
    UI::RGBASlider* const red = picker->GetChannelSlider(0);
    // The last column of the slider stands for 255, so grey 0xFF202020 turns into 0xFFFF2020.
    // Press and release at one point are enough; no move is needed.
    red->OnLeftDown(UI::Point(red->GetWidth() - 1, 5), 0);
    red->OnLeftUp(UI::Point(red->GetWidth() - 1, 5), 0);
    EXPECT_EQ(picker->GetColor(), 0xFFFF2020u);
    EXPECT_EQ(Live().GetColor("Background"), 0xFFFF2020u);
    EXPECT_EQ(Live().GetColor("Border"), 0xFFFF2020u);
    EXPECT_EQ(Item("Border")->GetShownText(), String("Border: 0xFF2020"));
    // BorderGlass is not part of the selection and must keep its colour although it looks alike.
    EXPECT_EQ(Live().GetColor("BorderGlass"), 0x80202020u);

    picker->Rejected.Emit();
    EXPECT_FALSE(pickerHost->IsVisible());
    EXPECT_EQ(Live().GetColor("Background"), 0xFF202020u);
    EXPECT_EQ(Item("Border")->GetShownText(), String("Border: 0x202020"));
    // The remembered colours stay: a second edit and reject goes back to them again.
    UserChange(*picker, 0xFF010203u);
    // The second edit starts from an already restored colour, so the next reject shows that the
    // first one did not use up what was remembered.
    EXPECT_EQ(Live().GetColor("Border"), 0xFF010203u);
    picker->Rejected.Emit();
    EXPECT_EQ(Live().GetColor("Border"), 0xFF202020u);

    // Accepting keeps the edit and forgets; so does closing the picker's window, which only hides.
    UserChange(*picker, 0xFF0A0B0Cu);
    picker->Accepted.Emit();
    EXPECT_TRUE(editor_->GetRememberedColors().empty());
    // Nothing is remembered after an accept, so this late reject has nothing to restore and the
    // accepted colour stays.
    picker->Rejected.Emit();
    EXPECT_EQ(Live().GetColor("Border"), 0xFF0A0B0Cu);
    Click("Blue");
    editor_->EditSelectedColor();
    UserChange(*picker, 0xFF00FFFFu);
    // Closing counts as accepting. The request is handled through the queue, hence the pump. The
    // native handle must still be there afterwards, as the same window is shown again for the next
    // edit.
    pickerHost->RequestClose();
    Win::PumpMessages();
    EXPECT_FALSE(pickerHost->IsVisible());
    EXPECT_NE(pickerHost->GetNativeHandle(), nullptr);
    EXPECT_TRUE(editor_->GetRememberedColors().empty());
    EXPECT_EQ(Live().GetColor("Blue"), 0xFF00FFFFu);
}

// The editor shows each selected row's colour in the picker, which reports every channel that
// changes as the user's; none of that may reach the palette, nor what a later Cancel restores.
TEST_F(PaletteEditorTest, SelectingRowsOfDifferentColoursWritesNothingAndAFieldDragWritesThemAll)
{
    Open();
    // A second window on the same canvas, placed to the right of the editor, whose probe reports
    // when the canvas tells its windows about a changed palette.
    other_ = TestSupport::OpenPopupHostWindow(canvas_, *settings_, Rect(600, 699, 0, 99));
    auto* const probe = new PaletteProbe(other_->GetFrame(), nullptr, "Probe");
    other_->GetFrame()->SetRootWindow(probe);
    Click("Zeta");
    Click("Blue", true);
    ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Blue", "Zeta"}));
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFFFF0000u);
    EXPECT_EQ(Live().GetColor("Blue"), 0xFF0000FFu);
    // Two rows of different colours pass through the picker one after the other while being
    // selected; the mark must stay clear, or showing a colour would count as editing it.
    EXPECT_FALSE(editor_->IsPaletteChanged());

    UI::ColorPicker* const picker = editor_->GetColorPicker();
    Child<UI::Button>("Color Set PushButton")->GetClickedSignal().Emit();
    UI::Window* const field = picker->FindChild("ColorPicker Gradient 2D");
    ASSERT_NE(field, nullptr);
    // A press, a move and a release at different points of the field, so the final colour comes
    // from the move and not from the press alone.
    field->OnLeftDown(UI::Point(field->GetWidth() / 2, field->GetHeight() / 4), UI::Frame::kLeftButton);
    field->OnMouseMove(UI::Point(field->GetWidth() / 3, field->GetHeight() / 5), UI::Frame::kLeftButton);
    field->OnLeftUp(UI::Point(field->GetWidth() / 3, field->GetHeight() / 5), 0);
    const uint32_t dragged = picker->GetColor();
    // Makes sure that the drag changed the picker's colour at all; otherwise the comparisons below
    // would prove little.
    EXPECT_NE(dragged, 0xFF0000FFu);
    EXPECT_EQ(Live().GetColor("Zeta"), dragged);
    EXPECT_EQ(Live().GetColor("Blue"), dragged);
    // The palette already has the new colour, but the other window hasn't been told: live edits
    // wait for the timer.
    EXPECT_EQ(probe->reads, 0);
    clock_.Advance(PaletteEditor::kRefreshIntervalMs);
    Win::FlushTimerQueue();
    Win::PumpMessages();
    EXPECT_EQ(probe->reads, 1) << "the other windows see the drag within one tick";

    picker->GetCancelButton()->GetClickedSignal().Emit();
    EXPECT_TRUE(picker->WasRejected());
    // Each row gets back its own earlier colour, although the drag had made both the same.
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFFFF0000u);
    EXPECT_EQ(Live().GetColor("Blue"), 0xFF0000FFu);
}

TEST_F(PaletteEditorTest, ThePickerOffersTheMostUsedColoursFirst)
{
    Open();
    const UI::ColorPicker::Swatches& swatches = editor_->GetColorPicker()->GetSwatches();
    // The six colours have five distinct values. Alpha counts as part of the value, so 0x80202020
    // is a swatch of its own and 0xFF202020 leads with two uses.
    ASSERT_EQ(swatches.size(), 5u);
    EXPECT_EQ(swatches[0], std::make_pair(0xFF202020u, 2));
    // The combo box names a swatch by its red, green and blue digits.
    EXPECT_EQ(editor_->GetColorPicker()->GetSwatchComboBox()->GetItemNames().front(), String("202020"));
    // Choosing a swatch is a change of the user's.
    Click("Zeta");
    editor_->GetColorPicker()->GetSwatchComboBox()->CommitSelection(0);
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFF202020u);
}

TEST_F(PaletteEditorTest, ResetGoesBackToTheValuesOfTheEditorsBuildNotTheProductsOwn)
{
    auto product = std::make_shared<UI::PelluxPalette>();
    const uint32_t productColor = product->GetColor("DialogBackgroundColor").value();
    // Changed before the editor is opened, so this and not the built-in colour is the value the
    // editor must remember for Reset.
    product->SetColor("DialogBackgroundColor", 0xFF112233u);
    Open(product);
    // Makes sure the two candidates differ; if they were equal, the test could not tell which one
    // Reset went back to.
    ASSERT_NE(productColor, 0xFF112233u);
    Search("DialogBackground");
    Click("DialogBackgroundColor");
    editor_->SetSelectedColors(0xFF445566u);
    EXPECT_EQ(Live().GetColor("DialogBackgroundColor"), 0xFF445566u);
    Child<UI::Button>("Reset PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(Live().GetColor("DialogBackgroundColor"), 0xFF112233u);
    EXPECT_EQ(editor_->GetEntries()[Row("DialogBackgroundColor")].color, 0xFF112233u);
}

TEST_F(PaletteEditorTest, ResetItemTouchesOnlyTheSelectedRows)
{
    Open();
    editor_->GetEntries()[Row("FadeAlpha")].valueParam->SetValue(3.0f);
    editor_->GetEntries()[Row("Margin")].valueParam->SetValue(9.0f);
    Click("Zeta");
    editor_->SetSelectedColors(0xFF000001u);
    // The plain click drops Zeta from the selection, and the Ctrl click brings it back beside
    // FadeAlpha. Margin was changed too but stays unselected.
    Click("FadeAlpha");
    Click("Zeta", true);
    Child<UI::Button>("Color Reset PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(Live().GetAlpha("FadeAlpha"), 0x80);
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFFFF0000u);
    EXPECT_EQ(Item("Zeta")->GetShownText(), String("Zeta: 0xFF0000"));
    EXPECT_EQ(Live().GetInt("Margin"), 9) << "not selected";
}

TEST_F(PaletteEditorTest, FindDragSelectsRowsOfThePixelsColourWhateverTheirAlpha)
{
    Open();
    // A 4 x 3 screen: a colour of BorderGlass's without its alpha at (1, 1), one of no row at (3, 2).
    std::vector<uint32_t> screen(12, 0xFF999999u);
    // The screen is stored row by row, 4 pixels to a row, so (x, y) sits at index y * 4 + x: this
    // is (1, 1) and the next line is (3, 2).
    screen[1 * 4 + 1] = 0xFF202020u;
    screen[2 * 4 + 3] = 0xFF0A0B0Cu;
    Win::SetScriptedScreen(4, 3, screen);
    Win::SetCursorPos(1, 1);
    Child<UI::Button>("Color Find PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(editor_->GetEyedropperMode(), PaletteEditor::Find);
    EXPECT_TRUE(Child<UI::Button>("Color Find PushButton")->IsPressed());
    // The editor takes the mouse capture itself, so that it goes on receiving moves once the
    // pointer leaves its window.
    EXPECT_EQ(editor_->GetFrame()->GetInput().GetCaptureWindow(), editor_);
    // A second start, of either kind, during the drag is ignored.
    editor_->StartGrabColor();
    EXPECT_EQ(editor_->GetEyedropperMode(), PaletteEditor::Find);
    EXPECT_FALSE(Child<UI::Button>("Color Grab PushButton")->IsPressed());

    // The point passed in is empty on purpose: the colour is read at the system cursor set above,
    // not at the event's position.
    EXPECT_TRUE(editor_->OnMouseMove(UI::Point(), 0));
    // Finding compares red, green and blue alone, so BorderGlass is included here, unlike in the
    // automatic selection of equal colours.
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Background", "Border", "BorderGlass"}));
    EXPECT_TRUE(Child<UI::Box>("Eyedropper Swatch")->IsVisible());
    EXPECT_EQ(Child<UI::Text>("Eyedropper Color Text")->GetText(), String("0x202020"));

    // No row has the colours around (3, 2): nothing stays selected, the list goes to its top.
    Win::SetCursorPos(3, 2);
    editor_->OnMouseMove(UI::Point(), 0);
    EXPECT_TRUE(SelectedNames().empty());
    // With no match around the pointer, the text shows the pixel under the pointer itself.
    EXPECT_EQ(Child<UI::Text>("Eyedropper Color Text")->GetText(), String("0x0A0B0C"));

    // The release ends the drag and has to undo all it set up: mode, pressed button, capture,
    // swatch and text.
    EXPECT_TRUE(editor_->OnLeftUp(UI::Point(), 0));
    EXPECT_EQ(editor_->GetEyedropperMode(), PaletteEditor::None);
    EXPECT_FALSE(Child<UI::Button>("Color Find PushButton")->IsPressed());
    EXPECT_EQ(editor_->GetFrame()->GetInput().GetCaptureWindow(), nullptr);
    EXPECT_FALSE(Child<UI::Box>("Eyedropper Swatch")->IsVisible());
    EXPECT_EQ(Child<UI::Text>("Eyedropper Color Text")->GetText(), String(""));
    // With no drag running, both handlers report the event as not handled, so ordinary mouse input
    // is left alone.
    EXPECT_FALSE(editor_->OnLeftUp(UI::Point(), 0));
    EXPECT_FALSE(editor_->OnMouseMove(UI::Point(), 0));
}

TEST_F(PaletteEditorTest, FindDragSamplesAroundThePointerInOrderAndStopsAtTheFirstShownMatch)
{
    Open();
    // The pointer sits at (1, 1) of a 3 x 3 screen whose centre matches no row; the samples go
    // (x-1, y-1), (x-1, y), (x-1, y+1), (x, y-1), (x, y+1), (x+1, y-1), (x+1, y), (x+1, y+1).
    constexpr uint32_t kNone = 0xFF999999u;
    // Red is the value of Zeta and blue that of Blue; kNone belongs to no row.
    constexpr uint32_t kRed = 0xFFFF0000u;
    constexpr uint32_t kBlue = 0xFF0000FFu;
    struct Case {
        const char* what;
        const char* search;
        std::vector<uint32_t> screen;
        std::vector<std::string> selected;
        const char* shown;
    };
    // Index 0 of a screen is its top-left pixel and index 8 its bottom-right one. In the second
    // case red sits above the pointer, at (1, 0), and blue at bottom left, at (0, 2); blue wins
    // because the whole left column is sampled first.
    const Case cases[] = {
        {"the earlier of two neighbours wins",
         "",
         {kRed, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kBlue},
         {"Zeta"},
         "0xFF0000"},
        {"left column before the one above",
         "",
         {kNone, kRed, kNone, kNone, kNone, kNone, kBlue, kNone, kNone},
         {"Blue"},
         "0x0000FF"},
        {"the last sample is still read",
         "",
         {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kBlue},
         {"Blue"},
         "0x0000FF"},
        {"a match hidden by the search does not stop the samples",
         "B",
         {kRed, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kBlue},
         {"Blue"},
         "0x0000FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The search text lasts from one case to the next, so each case sets it, even to empty.
        Search(c.search);
        Win::SetScriptedScreen(3, 3, c.screen);
        Win::SetCursorPos(1, 1);
        editor_->StartFindColor();
        ASSERT_EQ(editor_->GetEyedropperMode(), PaletteEditor::Find);
        editor_->OnMouseMove(UI::Point(), 0);
        EXPECT_EQ(SelectedNames(), c.selected);
        // The text shows the sample that matched and not the pixel under the pointer, which is the
        // same in every case.
        EXPECT_EQ(Child<UI::Text>("Eyedropper Color Text")->GetText(), String(c.shown));
        // Ends the drag; a start during a running one would be ignored and the next case would not
        // get its own.
        editor_->OnLeftUp(UI::Point(), 0);
    }
}

TEST_F(PaletteEditorTest, FindDragWithoutAMatchScrollsTheListToItsTop)
{
    Open(std::make_shared<UI::PelluxPalette>());
    UI::ListBox* const list = editor_->GetList();
    ASSERT_GT(list->GetItemCount(), 100u);
    // The last row of a colour no other row shares is found: the list scrolls down to it.
    const auto& rows = editor_->GetEntries();
    // Finding ignores alpha, so whether a colour is unique must be judged without it as well. This
    // may be called just for rows that have a colour.
    const auto opaque = [](const PaletteEditor::Entry& row) { return *row.color | 0xFF000000u; };
    const PaletteEditor::Entry* last = nullptr;
    // Walks from the end and stops at the first row that fits, which is the last one in the list.
    // A count of 1 means that the row matched nothing but itself.
    for (auto row = rows.rbegin(); row != rows.rend() && last == nullptr; ++row) {
        if (row->color && std::count_if(rows.begin(), rows.end(), [&](const PaletteEditor::Entry& other) {
                              return other.color && opaque(other) == opaque(*row);
                          }) == 1)
            last = &*row;
    }
    ASSERT_NE(last, nullptr);
    // The row must lie far enough down that selecting it makes the list scroll; otherwise the way
    // back to the top would not be tested.
    ASSERT_GT(*list->FindItem(last->name), 50u);
    // All nine pixels have the colour, so the result doesn't depend on which sample is taken.
    Win::SetScriptedScreen(3, 3, std::vector<uint32_t>(9, opaque(*last)));
    Win::SetCursorPos(1, 1);
    editor_->StartFindColor();
    editor_->OnMouseMove(UI::Point(), 0);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{last->name.Bytes()});
    EXPECT_GT(list->GetScrollView()->GetScrollOffset().y, 0);
    // A colour no row has: nothing selected, back at the top.
    Win::SetScriptedScreen(3, 3, std::vector<uint32_t>(9, 0xFF010203u));
    editor_->OnMouseMove(UI::Point(), 0);
    EXPECT_TRUE(SelectedNames().empty());
    EXPECT_EQ(list->GetScrollView()->GetScrollOffset().y, 0);
    editor_->OnLeftUp(UI::Point(), 0);
}

TEST_F(PaletteEditorTest, CtrlShiftWheelTurnsLeaveTheListUnscrolled)
{
    Open(std::make_shared<UI::PelluxPalette>());
    UI::ListBox* const list = editor_->GetList();
    std::vector<unsigned int> wheeled;
    Trackable owner;
    // Records the turns that the list passes on for an item instead of using them to scroll.
    list->itemWheel.Connect(owner, [&wheeled](unsigned int index, float) { wheeled.push_back(index); });
    // A point 60 to the right and 30 down inside the list, so that an item lies under the pointer.
    const UI::Point overList(list->GetFramePosition().x + 60, list->GetFramePosition().y + 30);
    UI::Frame* const frame = editor_->GetFrame();
    // Sent through the frame and not to the list directly, so the frame's own routing of wheel
    // events is tested too. The -120 is one notch towards the user, which would normally scroll
    // down.
    frame->HandleMouseEvent(UI::Frame::kMouseWheel, overList, UI::Frame::kCtrl | UI::Frame::kShift, 0.0f, -120.0f);
    EXPECT_EQ(list->GetScrollView()->GetScrollOffset().y, 0);
    EXPECT_EQ(wheeled.size(), 1u) << "the list reports the turn over its item instead";
    // Ctrl alone, or no key: the list scrolls.
    for (uint32_t modifiers : {uint32_t{UI::Frame::kCtrl}, uint32_t{0}}) {
        SCOPED_TRACE(modifiers);
        // Back to the top before each turn; otherwise the offset left by the first turn would let
        // the second one pass.
        list->GetScrollView()->ScrollTo(0, 0);
        frame->HandleMouseEvent(UI::Frame::kMouseWheel, overList, modifiers, 0.0f, -120.0f);
        EXPECT_GT(list->GetScrollView()->GetScrollOffset().y, 0);
    }
    // Still the one report from before: a turn that scrolls the list is not reported for an item
    // as well.
    EXPECT_EQ(wheeled.size(), 1u);
}

TEST_F(PaletteEditorTest, GrabDragSetsTheSelectedRowsToThePixelAndFollowsInThePicker)
{
    Open();
    // A screen of two pixels. The second has alpha 0, to show that the alpha of a screen pixel is
    // not taken over.
    Win::SetScriptedScreen(2, 1, {0xFF0A0B0Cu, 0x00FF8000u});
    Click("Blue");
    editor_->EditSelectedColor();
    Win::SetCursorPos(1, 0);
    editor_->StartGrabColor();
    EXPECT_TRUE(Child<UI::Button>("Color Grab PushButton")->IsPressed());
    editor_->OnMouseMove(UI::Point(), 0);
    EXPECT_EQ(Live().GetColor("Blue"), 0xFFFF8000u) << "screen pixels are opaque";
    EXPECT_EQ(editor_->GetColorPicker()->GetColor(), 0xFFFF8000u);
    // Off the screen the pixel cannot be read: black.
    Win::SetCursorPos(50, 50);
    editor_->OnMouseMove(UI::Point(), 0);
    // The unreadable pixel also comes out opaque, as 0xFF000000, and is written into the row like
    // any other.
    EXPECT_EQ(Live().GetColor("Blue"), 0xFF000000u);
    editor_->OnLeftUp(UI::Point(), 0);
    EXPECT_FALSE(Child<UI::Button>("Color Grab PushButton")->IsPressed());
}

TEST_F(PaletteEditorTest, AnEyedropperDoesNotStartWhileAWindowHoldsTheCapture)
{
    Open();
    // Gives the capture to the list, as if the user were in the middle of another drag. Starting
    // now would take the mouse away from it, so the start must be refused and its button left
    // unpressed.
    editor_->GetFrame()->SetMouseCapture(editor_->GetList());
    editor_->StartFindColor();
    EXPECT_EQ(editor_->GetEyedropperMode(), PaletteEditor::None);
    EXPECT_FALSE(Child<UI::Button>("Color Find PushButton")->IsPressed());
    // The capture is released for the same window it was given to.
    editor_->GetFrame()->ReleaseMouseCapture(editor_->GetList());
}

TEST_F(PaletteEditorTest, TheTimerRefreshesEveryWindowOnlyAfterAnEdit)
{
    Open();
    other_ = TestSupport::OpenPopupHostWindow(canvas_, *settings_, Rect(600, 699, 0, 99));
    auto* const probe = new PaletteProbe(other_->GetFrame(), nullptr, "Probe");
    other_->GetFrame()->SetRootWindow(probe);
    // Time first, then the due timers, then the messages they caused; in another order the probe
    // would be read too early.
    const auto tick = [this] {
        clock_.Advance(PaletteEditor::kRefreshIntervalMs);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    };
    tick();
    EXPECT_EQ(probe->reads, 0) << "nothing changed";
    Click("Zeta");
    editor_->SetSelectedColors(0xFF010101u);
    EXPECT_EQ(probe->reads, 0) << "edits only mark the palette";
    tick();
    EXPECT_EQ(probe->reads, 1);
    // The tick clears the mark, which is why the one after it tells nobody.
    EXPECT_FALSE(editor_->IsPaletteChanged());
    tick();
    EXPECT_EQ(probe->reads, 1);
    // Load refreshes at once, without waiting for the tick.
    editor_->OnSave();
    Child<UI::Button>("Load PushButton")->GetClickedSignal().Emit();
    // No tick ran since the last count, so this second notification comes from Load itself.
    EXPECT_EQ(probe->reads, 2);
}

// The canvas's own editor: a named canvas, whose settings store is the user's (a fake one here),
// with its main window.
TEST(PaletteEditorReopenTest, ReopeningThroughTheCanvasShowsTheSameEditor)
{
    // Set before the canvas is built, as a canvas with a name reads its settings from here.
    Registry::SetCurrentUser(std::make_shared<TestSupport::FakeRegistry>());
    Util::ResourceArchive archive;
    auto canvas =
        std::make_unique<UI::Canvas>("QXPALEDTEST", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, &archive);
    canvas->SetPalette(SmallPalette());
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
    std::unique_ptr<UI::Native::HostWindow> main(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    main->OpenAt(nullptr, nullptr, "Main", Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(), false);
    canvas->SetMainFrame(main->GetFrame());

    ASSERT_TRUE(canvas->ShowPaletteEditor(nullptr));
    UI::Native::HostWindow* const host = canvas->GetPaletteEditorHostWindow();
    auto* const editor = dynamic_cast<PaletteEditor*>(host->GetFrame()->GetRootWindow());
    ASSERT_NE(editor, nullptr);
    // The editor must share the canvas's store object, so that what it saves is what the canvas
    // finds at its next start.
    EXPECT_EQ(editor->GetSettingsStore(), canvas->GetSettingsStore());
    EXPECT_EQ(editor->GetEnableSettingName(), String("Palette/CustomPaletteEnable"));
    EXPECT_EQ(editor->GetGroupName(), String("Palette"));
    EXPECT_EQ(editor->GetColorPickerHostWindow()->GetTitle(), String("Choose Color"));
    editor->GetSearchField()->SetText("B");
    editor->GetSearchField()->editCommitted.Emit();
    editor->GetList()->ClickItem(*editor->GetList()->FindItem("Blue"));
    // Hides the window without closing it, so the editor inside lives on with its search and
    // selection.
    host->Hide();
    ASSERT_TRUE(canvas->ShowPaletteEditor(nullptr));
    // The same pointer as before: the window was shown again, not built anew. The three checks
    // that follow rely on that.
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), editor);
    EXPECT_EQ(editor->GetSearchField()->GetText(), String("B"));
    EXPECT_TRUE(editor->IsRowSelected("Blue"));
    // The search for B is still in force after reopening, so Zeta stays filtered out.
    EXPECT_FALSE(editor->GetList()->FindItem("Zeta"));

    main->Close();
    main.reset();
    // The canvas goes after the main window and before the fake registry is taken away, since its
    // settings live there.
    canvas.reset();
    Win::PumpMessages();
    Registry::SetCurrentUser(nullptr);
}

// --- Saved palette ---------------------------------------------------------------------------------

TEST_F(PaletteEditorTest, SaveWritesEachKindInItsFormUnderTheGroup)
{
    Open();
    Child<UI::Button>("Save PushButton")->GetClickedSignal().Emit();
    const Util::ConfigFile& store = *settings_;
    EXPECT_TRUE(store.GetBool("Palette/CustomPaletteEnable", false));
    // An opaque colour is written as six hex digits. Any other alpha follows after a dot, so
    // 0x80202020 becomes #202020.80.
    EXPECT_EQ(store.GetString("Palette/Color.Zeta", ""), String("#FF0000"));
    EXPECT_EQ(store.GetString("Palette/Color.BorderGlass", ""), String("#202020.80"));
    EXPECT_EQ(store.GetUInt("Palette/Alpha.FadeAlpha", 0), 0x80u);
    EXPECT_EQ(store.GetUInt("Palette/Alpha.Background", 0), 0x10u) << "every table is saved whole";
    EXPECT_TRUE(store.GetBool("Palette/Bool.ShowGrid", false));
    // Read back as unsigned, -5 is 0xFFFFFFFB in two's complement: 0x100000000 - 5.
    EXPECT_EQ(store.GetUInt("Palette/Int.Margin", 0), 0xFFFFFFFBu) << "the int's bit pattern";
    std::vector<String> names;
    store.ValueNames(names, "Palette");
    // Six colours, two alphas, one bool, one int and the enable value make eleven.
    EXPECT_EQ(names.size(), 6u + 2u + 1u + 1u + 1u) << "the enable value sits in the group's sub-key";
}

TEST_F(PaletteEditorTest, LoadBringsBackWhatSaveWroteAndResetAllForgetsIt)
{
    Open();
    // A value in the same group that is no palette entry; Reset all has to leave it in place.
    settings_->SetString("Palette/Unrelated", "kept");
    editor_->OnSave();
    Click("Zeta");
    // From here one entry of each kind is changed, so that the load is tested for all four tables.
    editor_->SetSelectedColors(0xFF0000AAu);
    editor_->GetEntries()[Row("Margin")].valueParam->SetValue(12.0f);
    editor_->GetEntries()[Row("ShowGrid")].boolParam->SetValue(false);
    editor_->GetEntries()[Row("FadeAlpha")].valueParam->SetValue(1.0f);
    ASSERT_EQ(Live().GetInt("Margin"), 12);
    // Load must replace the values in the palette and also those held by the rows, their
    // parameters and their texts.
    Child<UI::Button>("Load PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFFFF0000u);
    EXPECT_EQ(Live().GetInt("Margin"), -5);
    EXPECT_EQ(Live().GetBool("ShowGrid"), true);
    EXPECT_EQ(Live().GetAlpha("FadeAlpha"), 0x80);
    EXPECT_EQ(Live().GetColor("BorderGlass"), 0x80202020u);
    // The rows show the loaded values; Reset all still goes back to those of the build.
    EXPECT_EQ(editor_->GetEntries()[Row("Margin")].intValue, -5);
    EXPECT_EQ(editor_->GetEntries()[Row("FadeAlpha")].alpha, 0x80);
    EXPECT_EQ(editor_->GetEntries()[Row("ShowGrid")].boolParam->GetValue(), true);
    EXPECT_EQ(Item("Zeta")->GetShownText(), String("Zeta: 0xFF0000"));

    editor_->OnResetAll();
    // The default passed is true, so a false result proves that the value was written as off and
    // is not just absent.
    EXPECT_FALSE(settings_->GetBool("Palette/CustomPaletteEnable", true));
    EXPECT_EQ(settings_->GetString("Palette/Unrelated", ""), String("kept"));
    std::vector<String> names;
    settings_->ValueNames(names, "Palette");
    EXPECT_EQ(names.size(), 2u) << "the enable value and the unrelated one";
    // Sets a value that differs from the saved one. Had the load below read anything, the 12 would
    // be gone.
    Live().SetInt("Margin", 12);
    EXPECT_FALSE(PaletteEditor::LoadSavedPalette(&canvas_, settings_.get(), "Palette/CustomPaletteEnable", "Palette"));
    EXPECT_EQ(Live().GetInt("Margin"), 12);
}

TEST_F(PaletteEditorTest, LoadSkipsWhatDoesNotParseAndKeepsTheLowByteOfAnAlpha)
{
    Open();
    Util::ConfigFile& store = *settings_;
    store.SetBool("Palette/CustomPaletteEnable", true);
    store.SetString("Palette/Color.Zeta", "not a colour");
    // The digits after the dot are the alpha, which goes to the top byte: #010203.04 becomes
    // 0x04010203.
    store.SetString("Palette/Color.NewOne", "#010203.04");
    // Too large for an alpha: the low byte of 0x1FF is 0xFF, and that is what must arrive.
    store.SetUInt("Palette/Alpha.FadeAlpha", 0x1FF);
    store.SetInt("Palette/Int.Margin", -7);
    store.SetString("Palette/color.Blue", "#FFFFFF");
    // One unreadable value does not stop the load; the rest is still read and the call reports
    // success.
    EXPECT_TRUE(PaletteEditor::LoadSavedPalette(&canvas_, settings_.get(), "Palette/CustomPaletteEnable", "Palette"));
    EXPECT_EQ(Live().GetColor("Zeta"), 0xFFFF0000u);
    EXPECT_EQ(Live().GetColor("NewOne"), 0x04010203u) << "names new to the palette are added";
    EXPECT_EQ(Live().GetAlpha("FadeAlpha"), 0xFF);
    EXPECT_EQ(Live().GetInt("Margin"), -7);
    EXPECT_EQ(Live().GetColor("Blue"), 0xFF0000FFu) << "the prefixes are case-sensitive";
    // Only values without the prefixes: nothing read.
    Util::ConfigFile other("SOFTWARE/Tavrion/Other", registry_);
    // Saving is switched on here, so the false result comes from finding no value with a known
    // prefix.
    other.SetBool("Palette/CustomPaletteEnable", true);
    other.SetString("Palette/Something", "x");
    EXPECT_FALSE(PaletteEditor::LoadSavedPalette(&canvas_, &other, "Palette/CustomPaletteEnable", "Palette"));
}

TEST_F(PaletteEditorTest, SaveLoadAndResetAllShowTheWaitCursorWhileTheyTouchTheStore)
{
    Open();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Save", [this] { Child<UI::Button>("Save PushButton")->GetClickedSignal().Emit(); }},
        {"Load", [this] { Child<UI::Button>("Load PushButton")->GetClickedSignal().Emit(); }},
        {"Reset all", [this] { Child<UI::Button>("Reset PushButton")->GetClickedSignal().Emit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with the plain cursor, so an hourglass left by the previous case can't
        // make this one pass.
        UI::Cursor::SetSystemCursor(UI::Cursor());
        // Drops what was noted while opening the editor and during the earlier cases.
        registry_->shapes.clear();
        c.run();
        // Needed before the count below, which would be satisfied by an empty list, as 0 equals 0.
        ASSERT_FALSE(registry_->shapes.empty());
        EXPECT_EQ(std::count(registry_->shapes.begin(), registry_->shapes.end(), UI::Cursor::Hourglass),
                  static_cast<std::ptrdiff_t>(registry_->shapes.size()));
        EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShownShape(), UI::Cursor::Arrow) << "the arrow again after";
    }
}

// --- Export ----------------------------------------------------------------------------------------

TEST_F(PaletteEditorTest, TheExportNeedsCtrlShiftAndAltAndEndsEveryLineWithCrLf)
{
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("Blue", 0xFF0000FFu);
    // Red, green and blue are exported as hex bytes and alpha as a decimal number, so 0x0A102030
    // becomes MakePixel(0x10,0x20,0x30,10).
    palette->SetColor("Glass", 0x0A102030u);
    palette->SetAlpha("Fade", 7);
    palette->SetBool("Grid", false);
    palette->SetInt("Margin", -5);
    Open(palette);
    // Puts a known text on the clipboard, so that an export which should not happen can be
    // noticed.
    Util::SetClipboard(nullptr, std::nullopt, {}, "before");
    auto* const save = Child<UI::Button>("Save PushButton");
    for (int held : {Win::VK_CONTROL, Win::VK_SHIFT})
        Win::SetKeyDown(held, true);
    save->GetRightClickedSignal().Emit();
    EXPECT_EQ(Clipboard(), "before") << "Ctrl and Shift alone copy nothing";
    // VK_MENU is the Alt key; with it all three keys are held, and the same right click now
    // exports.
    Win::SetKeyDown(Win::VK_MENU, true);
    save->GetRightClickedSignal().Emit();
    // Each line starts with a tab and ends with CR LF. This rule is used four times: around the
    // opening and around the closing remark.
    const std::string dash = "\t//- -------------------------------------------------------------------------;\r\n";
    const std::string expected = dash + "\t//\tBegin pasted code from palette editor\r\n" + dash +
                                 "\t// Colors\r\n"
                                 "\tSetColor( \"Blue\", MakePixel(0x00,0x00,0xFF,255) );\r\n"
                                 "\tSetColor( \"Glass\", MakePixel(0x10,0x20,0x30,10) );\r\n"
                                 "\t\r\n"
                                 "\t// Alphas\r\n"
                                 "\tSetAlpha( \"Fade\", 7 );\r\n"
                                 "\t\r\n"
                                 "\t// Bools\r\n"
                                 "\tSetBool( \"Grid\", false );\r\n"
                                 "\t\r\n"
                                 "\t// Ints\r\n"
                                 "\tSetInt( \"Margin\", -5 );\r\n"
                                 "\t\r\n" +
                                 dash + "\t//\tEnd pasted code from palette editor\r\n" + dash;
    EXPECT_EQ(Clipboard(), expected);
    // The line has 79 characters without its CR LF: six fixed ones (tab, three for //-, a blank
    // and the semicolon) and 73 dashes.
    EXPECT_EQ(std::string(73, '-').size() + 6, dash.size() - 2 + 0) << "tab, //-, blank, 73 dashes, ;";
}

TEST(PaletteCodeTest, WithoutPaletteOnlyTheFrameIsExported)
{
    UI::Canvas canvas{"UI/Layout"};
    const std::string text = PaletteEditor::BuildPaletteCode(&canvas).Bytes();
    // The four headings come in fixed order, each followed by a line with a single tab, even when
    // a table has no entries.
    EXPECT_NE(text.find("\t// Colors\r\n\t\r\n\t// Alphas\r\n\t\r\n\t// Bools\r\n\t\r\n\t// Ints\r\n\t\r\n"),
              std::string::npos);
    // Visits each line feed in the text and checks the character before it, so a bare line feed
    // anywhere would fail.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r');
}

}  // namespace
