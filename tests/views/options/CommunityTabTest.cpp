/*
 * Builds the community page from its layout and checks which address each link button opens, the
 * focus order, a layout with one button missing, and the drawn picture. The fixture swaps the
 * program launcher for one that only records, so a click ends in a list of addresses and no
 * browser starts. Each test calls Build once, after any change to the canvas's archive, and then
 * finds the buttons by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/Shell.h"
#include "tests/support/MemoryArchive.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/LabeledMouseOverPixmapButton.h"
#include "ui/controls/MultiText.h"
#include "views/options/CommunityTab.h"

// The Community page: its six link buttons from the archive's layout, the addresses they open, and
// a layout that lacks one of them.
namespace {

using UI::Dialog::OptionTab::CommunityTab;

// Ends in a slash because the button's word is appended as it is: "facebook" gives this text
// followed by "facebook".
constexpr const char* kBase = "https://example.com/community/";

// Holds the page host, the recorded addresses and the tab under test. The launcher is global to
// the process, so the previous one is kept and put back for the tests that follow.
class CommunityTabTest : public ::testing::Test {
protected:
    CommunityTabTest()
    {
        // Records the first argument, which is the address, or an empty text when there is none,
        // so even a launch without arguments is counted. Returning true tells the caller that the
        // launch worked.
        previous_ = Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& args) {
            opened_.push_back(args.empty() ? std::string() : args.front());
            return true;
        });
    }
    ~CommunityTabTest() override
    {
        // The tab has to go before page_, whose frame it was built on; members are destroyed only
        // after this body. For a test that built no tab, or deleted it, the pointer is null and
        // the delete does nothing.
        delete tab_;
        Win::SetProgramLauncher(previous_);
    }
    // Keeps a single pointer for the destructor, so a second call in one test would lose the first
    // tab.
    CommunityTab& Build(const char* base = kBase)
    {
        tab_ = new CommunityTab(page_.frame(), nullptr, String("Social"), String(base));
        UI::Window::SetParent(tab_, nullptr, page_.frame());
        tab_->SetBounds(0, 0, 381, 430);
        return *tab_;
    }
    // Null when the layout has no such child or the child is not a button. Needs a tab from Build.
    UI::Button* ButtonNamed(const char* name) const { return dynamic_cast<UI::Button*>(tab_->FindChild(String(name))); }

    Win::ProgramLauncher previous_;
    std::vector<std::string> opened_;
    OptionsTest::PageHost page_{381, 430};
    CommunityTab* tab_ = nullptr;
};

TEST_F(CommunityTabTest, EachButtonOpensTheBaseAddressWithItsWord)
{
    CommunityTab& tab = Build();
    EXPECT_EQ(tab.GetName(), String("Social"));
    EXPECT_EQ(tab.GetTabName(), String("Social"));
    EXPECT_EQ(tab.GetHelpTopic(), 0);
    struct Case {
        const char* button;
        const char* label;
        const char* address;
    };
    // Label and address word are separate: "Watch Mixing Tutorials" opens "tutorials".
    const Case cases[] = {
        {"FacebookButton", "Facebook", "facebook"},    {"TwitterButton", "Twitter", "twitter"},
        {"InstagramButton", "Instagram", "instagram"}, {"YoutubeButton", "Youtube", "youtube"},
        {"VideosButton", "Watch Videos", "videos"},    {"TutorialsButton", "Watch Mixing Tutorials", "tutorials"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied for each button, so the comparison below also proves that one click opens
        // exactly one address.
        opened_.clear();
        auto* button = dynamic_cast<UI::LabeledMouseOverPixmapButton*>(tab.FindChild(String(c.button)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel()->GetText(), String(c.label));
        button->Click();
        EXPECT_EQ(opened_, (std::vector<std::string>{std::string(kBase) + c.address}));
    }

    std::vector<UI::Window*> focus;
    tab.AppendFocusControls(focus);
    std::vector<std::string> names;
    for (UI::Window* window : focus)
        names.push_back(window->GetName().Bytes());
    EXPECT_EQ(names, (std::vector<std::string>{"FacebookButton", "TwitterButton", "InstagramButton", "YoutubeButton",
                                               "VideosButton", "TutorialsButton"}));

    // No parameters: Cancel and Reset have nothing to write.
    EXPECT_TRUE(tab.GetBoundParams().empty());
    tab.SnapshotValues();
    tab.RestoreSnapshot();
    tab.ResetToDefaults();
    // The one address is left from the last button of the loop; the three calls above opened
    // nothing more.
    EXPECT_EQ(opened_.size(), 1u);

    // A layout read again connects once more, not twice.
    opened_.clear();
    // If the second read added a connection beside the first, the single click below would record
    // two addresses.
    tab.OnLayoutLoaded();
    ButtonNamed("VideosButton")->Click();
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(CommunityTabTest, WithoutABaseAddressNothingOpens)
{
    Build("");
    ButtonNamed("FacebookButton")->Click();
    EXPECT_TRUE(opened_.empty());
}

TEST_F(CommunityTabTest, ALayoutWithoutAButtonConnectsAndListsTheOthers)
{
    // The archive's layout as it is, less the Twitter button.
    TestSupport::MemoryArchive layouts(TestSupport::MemoryArchive::Members{
        {"UI/Layouts/Layout_CommunityOptions.layout",
         "<QxCanvasLayout-1 Width=\"381\" Height=\"430\">\n"
         "<NewChild Name=\"FacebookButton\" Type=\"LabeledMouseOverPixmapButton\" X=\"30\" Y=\"60\" Width=\"150\" "
         "Height=\"21\" />\n"
         "<NewChild Name=\"InstagramButton\" Type=\"LabeledMouseOverPixmapButton\" X=\"30\" Y=\"140\" Width=\"150\" "
         "Height=\"21\" />\n"
         "<NewChild Name=\"YoutubeButton\" Type=\"LabeledMouseOverPixmapButton\" X=\"30\" Y=\"183\" Width=\"300\" "
         "Height=\"21\" />\n"
         "<NewChild Name=\"VideosButton\" Type=\"LabeledMouseOverPixmapButton\" X=\"30\" Y=\"220\" Width=\"150\" "
         "Height=\"21\" />\n"
         "<NewChild Name=\"TutorialsButton\" Type=\"LabeledMouseOverPixmapButton\" X=\"30\" Y=\"260\" Width=\"200\" "
         "Height=\"21\" />\n"
         "</QxCanvasLayout-1>\n"}});
    // Has to come before Build, during which the tab reads its layout; later it would still have
    // all six buttons.
    page_.canvas.SetResourceArchive(layouts.archive);
    CommunityTab& tab = Build();
    EXPECT_EQ(tab.FindChild(String("TwitterButton")), nullptr);
    std::vector<UI::Window*> focus;
    tab.AppendFocusControls(focus);
    ASSERT_EQ(focus.size(), 5u);
    // Instagram moves up from third place to second: the missing button leaves no gap and no null
    // entry in the list.
    EXPECT_EQ(focus[1]->GetName(), String("InstagramButton"));
    for (const char* name : {"FacebookButton", "InstagramButton", "YoutubeButton", "VideosButton", "TutorialsButton"})
        ButtonNamed(name)->Click();
    EXPECT_EQ(opened_, (std::vector<std::string>{std::string(kBase) + "facebook", std::string(kBase) + "instagram",
                                                 std::string(kBase) + "youtube", std::string(kBase) + "videos",
                                                 std::string(kBase) + "tutorials"}));
    // Gone before its archive.
    delete tab_;
    // Cleared because the fixture's destructor deletes tab_ as well, and the tab would otherwise
    // be deleted twice.
    tab_ = nullptr;
}

TEST_F(CommunityTabTest, ThePagePicture)
{
    Build();
    page_.WritePicture("community-options.png");
    // The Facebook sign in the resting overlay's grey, and its label beside it.
    EXPECT_EQ(page_.Brightest({30, 50, 60, 80}), 0xA1u);
    // The rectangle gives columns 60 to 120 and rows 60 to 80, the 21 rows of a button placed at y
    // 60. The label's exact shade is left open; it only has to be brighter than 0x80.
    EXPECT_GT(page_.Brightest({60, 120, 60, 80}), 0x80u);
}

}  // namespace
