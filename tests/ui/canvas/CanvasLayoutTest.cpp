/*
 * Loads and saves canvas layout files against a small window tree and checks bounds, visibility,
 * properties, messages and exact file bytes. The fixture's Load writes a text into a scratch
 * folder and reads it back through UI::LoadCanvasLayout; Save goes the other way and ReadBack
 * returns the bytes written. Within one test the windows and the canvas are shared, so a load
 * starts from the bounds and children the previous one left, and counts against the same layout
 * budget until ResetLayoutBudget. Other tests swap in an archive held in memory to check which
 * source a path is read from.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ResourceArchive.h"
#include "controller/StyleSheet.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TextMutation.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

namespace {

using TestSupport::ProbeWindow;
using UI::Rect;

// The one type these tests register with the canvas's factory, so a NewChild element can create it
// by name. It declares Text so that a Property inside such an element has something to set.
class Divider : public UI::Window {
public:
    Divider(UI::Frame* frame, UI::Window* parent, const String& name) : UI::Window(frame, parent, name)
    {
        AddStringProperty("Text", "String", String(""));
    }
};

// A frame on a canvas whose archive is a folder on disk (its override folder), with the window
// tree that the layouts below name: Main (400 x 300) holding Label and Panel, Panel holding Knob.
class Layouts : public testing::Test {
protected:
    // Only Main is held by a smart pointer; Label, Panel and Knob are plain pointers into the tree
    // below it, valid as long as Main lives.
    Layouts()
    {
        archive.SetOverrideFolder(String(folder.Path().string()));
        canvas.SetResourceArchive(archive);
        canvas.GetWindowFactory().RegisterWindowType<Divider>("Divider");
        // Layouts refer to this as var(fog); as a Color property it resolves to 0xFFEBEBEB, with
        // full alpha added.
        canvas.GetStyleSheet()->SetVariable("fog", "#EBEBEB");
        main = std::make_unique<ProbeWindow>(&frame, nullptr, "Main", &log);
        // SetBounds takes a position and a size, while Rect lists the left, right, top and bottom
        // edges inclusively: SetBounds(0, 30, 200, 100) becomes Rect(0, 199, 30, 129). The
        // expected values below all follow from this.
        main->SetBounds(0, 0, 400, 300);
        label = new ProbeWindow(&frame, main.get(), "Label", &log);
        label->SetBounds(0, 0, 100, 20);
        label->AddStringProperty("Text", "String", String(""));
        label->AddUIntProperty("Fill", "Color", 0xFF000000u);
        panel = new ProbeWindow(&frame, main.get(), "Panel", &log);
        panel->SetBounds(0, 30, 200, 100);
        knob = new ProbeWindow(&frame, panel, "Knob", &log);
        knob->SetBounds(5, 5, 40, 40);
        // Drops what building the tree logged, so a test can compare the whole log with the calls
        // of its own load.
        log.clear();
    }

    void Write(const std::string& relative, const std::string& text)
    {
        // The temporary stream below is closed at the end of its statement, so the text is on disk
        // before a load opens the file. Binary mode keeps line ends as given.
        const std::filesystem::path file = folder.File(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string ReadBack(const std::string& relative)
    {
        // A missing file comes back as an empty string, so a comparison with expected bytes fails
        // rather than the read itself.
        std::ifstream in(folder.File(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Written as a file of the override folder and read from there, as the window core does.
    bool Load(const std::string& text, UI::Window* target)
    {
        // The same path serves each call, so a later text replaces the earlier one.
        Write("UI/Layout/Test.layout", text);
        return UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Test.layout", &frame,
                                    target != nullptr ? target->GetDesignInterface() : nullptr);
    }
    // The body sits directly in the root element, which stands for Main: a Child names one of
    // Main's children, and a Property sets one on Main itself.
    bool LoadInto(const std::string& body) { return Load(Document(body), main.get()); }
    static std::string Document(const std::string& body)
    {
        // Lines end in a bare LF here, whereas saved files use CR LF; both forms load.
        return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
    }
    bool Save(UI::Window* root, const UI::LayoutSaveOptions& options = {})
    {
        return UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                    "UI/Layout/Saved.layout", &frame,
                                    root != nullptr ? root->GetDesignInterface() : nullptr, options);
    }

    // The order of these members matters. They are destroyed from the last to the first, so Main
    // goes while the log and the frame it was given still exist, and the frame goes before the
    // canvas it points to.
    TestSupport::ScratchFolder folder;
    Util::ResourceArchive archive;
    // The folder the tests write to, where the layout key Knobs means the file
    // UI/Layout/Knobs.layout.
    UI::Canvas canvas{"UI/Layout"};
    UI::Frame frame{&canvas, UI::Point(0, 0), Rect(0, 399, 0, 299)};
    TestSupport::CallLog log;
    std::unique_ptr<ProbeWindow> main;
    ProbeWindow* label;
    ProbeWindow* panel;
    ProbeWindow* knob;
};

TEST_F(Layouts, OnlyTheExactRootNameAndAParsedFileLoad)
{
    struct Case {
        const char* text;
        bool loads;
    };
    // The cases that fail differ from a good file by the version digit, by letter case, by having
    // no element at all, or by a root that is never closed. Blank lines before the declaration and
    // an empty root are accepted.
    const Case cases[] = {
        {"<QxCanvasLayout-1><Child Name=\"Label\" X=\"7\" /></QxCanvasLayout-1>", true},
        {"\r\n<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n<QxCanvasLayout-1 />", true},
        {"<QxCanvasLayout-2><Child Name=\"Label\" X=\"7\" /></QxCanvasLayout-2>", false},
        {"<qxcanvaslayout-1><Child Name=\"Label\" X=\"7\" /></qxcanvaslayout-1>", false},
        {"", false},
        {" \t\r\n\n ", false},
        {"<?xml version=\"1.0\" ?>", false},
        {"Child Name=Label X=7", false},
        {"<QxCanvasLayout-1><Child Name=\"Label\" X=\"7\" /></QxCanvas", false},
        {"<QxCanvasLayout-1><Child Name=\"Label\" X=\"7\" />", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        // A case that loads leaves Label at X 7, so the bounds are set anew or the next failing
        // case would be blamed for the move.
        label->SetBounds(0, 0, 100, 20);
        EXPECT_EQ(Load(c.text, main.get()), c.loads);
        if (!c.loads) {
            EXPECT_EQ(label->GetBounds(), Rect(0, 99, 0, 19)) << "a failed load changes no window";
        }
    }
    // Neither the folder nor the archive has this path.
    EXPECT_FALSE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Missing.layout", &frame,
                                      main->GetDesignInterface()));
}

// The parser descends once per level: a file nested beyond any layout is refused, not parsed.
TEST_F(Layouts, AbsurdlyDeepNestingIsRefusedBeforeParsing)
{
    // The start holds a > inside quotes and a tag inside a comment, neither of which opens or
    // closes a level. Label's entry comes first, so it would show at X 3 if anything were applied
    // before the refusal.
    std::string deep = "<QxCanvasLayout-1><Child Name=\"Label\" X=\"3\" /><Child Name='a>b'><!-- <Child> -->";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    EXPECT_FALSE(Load(deep, main.get()));
    EXPECT_EQ(label->GetBounds().x1, 0);

    // Each of the 200 levels also carries a self-closed element, which adds nothing to the depth
    // of what follows it.
    std::string nested = "<QxCanvasLayout-1>";
    for (int i = 0; i < 200; ++i)
        nested += "<Child Name=\"Panel\"><Empty/>";
    for (int i = 0; i < 200; ++i)
        nested += "</Child>";
    nested += "</QxCanvasLayout-1>";
    ASSERT_TRUE(Load(nested, main.get())) << "deeper than a layout needs, yet parsed; entries past 128 are skipped";
}

TEST_F(Layouts, GeometryAttributesChangeOnlyWhatTheyName)
{
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" X=\"10\" />"));
    EXPECT_EQ(label->GetBounds(), Rect(10, 109, 0, 19)) << "moved, width kept";
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" X=\"10\" Width=\"50\" />"));
    EXPECT_EQ(label->GetBounds(), Rect(10, 59, 0, 19));
    // Blanks around a number are ignored. The height of 0 puts the bottom edge one above the top:
    // -4 + 0 - 1 = -5.
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" Y=\" -4 \" Height=\"nope\" />"));
    EXPECT_EQ(label->GetBounds(), Rect(10, 59, -4, -5)) << "a text that is no number counts as 0";
    EXPECT_EQ(label->GetLayoutRect(), Rect(0, 49, 0, -1));
    // Added as plain ints these two would overflow; instead both edges stop at 1073741822.
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" X=\"2147483647\" Width=\"2147483647\" />"));
    EXPECT_EQ(label->GetBounds(), Rect((1 << 30) - 2, (1 << 30) - 2, -4, -5)) << "corners stop short of overflow";
    // The left edge is held at -1073741824, the limit on the negative side.
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" X=\"-2147483648\" Width=\"-5\" />"));
    EXPECT_EQ(label->GetBounds().x1, -(1 << 30));

    ASSERT_TRUE(Load("<QxCanvasLayout-1 Y=\"5\" Height=\"6\" />", main.get()));
    EXPECT_EQ(main->GetBounds(), Rect(0, 399, 0, 299)) << "Y and Height alone do not move the target";
    // Once Width is given, Y counts as well. The height of 300 is kept, so the bottom edge is 5 +
    // 300 - 1 = 304.
    ASSERT_TRUE(Load("<QxCanvasLayout-1 Width=\"50\" Y=\"5\" />", main.get()));
    EXPECT_EQ(main->GetBounds(), Rect(0, 49, 5, 304));
}

TEST_F(Layouts, ChildrenAreFoundByExactNameAtEveryLevel)
{
    // Each entry that must not match carries its own X, so a wrong match shows in the value: 2 for
    // the lower-case name, 3 for Label sought under Panel, 8 for the unknown element.
    ASSERT_TRUE(
        LoadInto("<Child Name=\"Panel\"><Child Name=\"Knob\" X=\"1\" /><Child Name=\"knob\" X=\"2\" />"
                 "<Child Name=\"Label\" X=\"3\" /></Child>"
                 "<Child X=\"9\">Label</Child><Unknown Name=\"Label\" X=\"8\" />"));
    EXPECT_EQ(knob->GetBounds().x1, 1);
    EXPECT_EQ(label->GetBounds().x1, 9) << "named by its text; a child of another parent is not found";
    // A window logs its layout before its loaded, and a parent's loaded follows those of its
    // children. Panel and Main have no layout entry, as their elements give no geometry.
    EXPECT_EQ(log, (TestSupport::CallLog{"layout Knob", "loaded Knob", "loaded Panel", "layout Label", "loaded Label",
                                         "loaded Main"}));

    // Without a target the top level names the frame's top-level windows.
    ASSERT_TRUE(Load(Document("<Child Name=\"Main\" Y=\"7\" />"), nullptr));
    EXPECT_EQ(main->GetBounds().y1, 7);
}

TEST_F(Layouts, OnlyTrueHidesAndAMissingHiddenShowsWhatALayoutHid)
{
    // Hidden compares by case, so True with a capital leaves the window visible.
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" Hidden=\"True\" /><Child Name=\"Panel\" Hidden=\"false\" />"));
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(panel->IsVisible());
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" Hidden=\"true\" X=\"4\" />"));
    EXPECT_FALSE(label->IsVisible());
    // An empty value counts like a missing one: it undoes the hiding done by the load before.
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" Hidden=\"\" />"));
    EXPECT_TRUE(label->IsVisible());

    // A load without Hidden brings back only what a layout has hidden, so a window that code has
    // hidden keeps its state.
    panel->Hide();
    ASSERT_TRUE(LoadInto("<Child Name=\"Panel\" />"));
    EXPECT_FALSE(panel->IsVisible()) << "hidden by code, not by a layout";
}

TEST_F(Layouts, NewChildCreatesRegisteredTypesOnly)
{
    ASSERT_TRUE(
        LoadInto("<NewChild Name=\"Rule\" Type=\"Divider\" X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\">"
                 "<Property Name=\"Text\" Type=\"String\" Value=\"made\" /></NewChild>"
                 "<NewChild Name=\"Ghost\" Type=\"Nothing\"><Child Name=\"Label\" X=\"5\" /></NewChild>"
                 "<NewChild Name=\"Typeless\"><Property Name=\"Text\" Type=\"String\" Value=\"x\" /></NewChild>"));
    // Label, Panel and the new Rule. Ghost has an unregistered type and Typeless has none, so
    // neither becomes a window.
    ASSERT_EQ(main->GetChildren().size(), 3u);
    UI::Window* const rule = main->GetChildren().back();
    EXPECT_EQ(rule->GetName(), String("Rule"));
    EXPECT_NE(dynamic_cast<Divider*>(rule), nullptr);
    // X 1 with width 3 ends at 3, and Y 2 with height 4 ends at 5.
    EXPECT_EQ(rule->GetBounds(), Rect(1, 3, 2, 5));
    EXPECT_EQ(rule->GetStringProperty("Text"), String("made"));
    EXPECT_TRUE(rule->IsCreatedByLayout());
    EXPECT_EQ(rule->GetDesignerMode(), 0u);
    EXPECT_EQ(label->GetBounds().x1, 0) << "the content of what was not created is skipped";
}

TEST_F(Layouts, PropertiesResolveStyleVariablesAndAreWrittenBackAsTheReference)
{
    // Mode 0 is needed for the save below to write Label's properties.
    label->SetDesignerMode(0);
    // The second Fill comes later and would win with the value 3 if its type were not checked
    // against the property's Color. A Property without a name is passed over, and one without a
    // value leaves Text empty.
    ASSERT_TRUE(
        LoadInto("<Child Name=\"Label\"><Property Name=\"Fill\" Type=\"Color\" Value=\"var(fog)\" />"
                 "<Property Name=\"Fill\" Type=\"Int\" Value=\"3\" />"
                 "<Property Name=\"Text\" Type=\"String\" />"
                 "<Property Type=\"String\" Value=\"no name\" /></Child>"
                 "<Property Name=\"ToolTip\" Type=\"String\" Value=\"at the root\" />"));
    EXPECT_EQ(label->GetUIntProperty("Fill"), 0xFFEBEBEBu) << "a mismatching type is skipped";
    EXPECT_EQ(label->GetStringProperty("Text"), String(""));
    EXPECT_EQ(main->GetStringProperty("ToolTip"), String("at the root"));

    ASSERT_TRUE(Save(main.get(), UI::LayoutSaveOptions{false, false, false, false, false}));
    const std::string saved = ReadBack("UI/Layout/Saved.layout");
    // The file keeps the reference rather than the resolved colour, so Fill stays tied to the
    // style variable after a save and a reload.
    EXPECT_NE(saved.find("<Property Name=\"Fill\" Type=\"Color\" Value=\"var(fog)\" />"), std::string::npos) << saved;
}

TEST_F(Layouts, LayoutAttributesPullInFilesAndGuardAgainstCycles)
{
    Write("UI/Layout/Knobs.layout", Document("<Child Name=\"Knob\" X=\"11\" />"));
    // Applied to Panel, this file finds Knob and asks for itself again while it is still being
    // applied. That inner include is dropped, but the Y on the same element still takes effect.
    Write("UI/Layout/Self.layout", Document("<Child Name=\"Knob\" Layout=\"Self\" Y=\"12\" />"));
    ASSERT_TRUE(LoadInto("<Child Name=\"Panel\" Layout=\"Knobs\"><Child Name=\"Knob\" Width=\"9\" /></Child>"));
    // X 11 comes from Knobs.layout and the width of 9 from the nested entry, which gives a right
    // edge of 11 + 9 - 1 = 19. Top and bottom are still the fixture's.
    EXPECT_EQ(knob->GetBounds(), Rect(11, 19, 5, 44)) << "the element's own entries apply after the file";
    // Pulling in a file also marks the window: it takes the file's key and designer mode 2.
    EXPECT_EQ(panel->GetDesignerMode(), 2u);
    EXPECT_EQ(panel->GetLayoutKey(), String("Knobs"));

    ASSERT_TRUE(LoadInto("<Child Name=\"Panel\" Layout=\"Self\" />"));
    EXPECT_EQ(knob->GetBounds().y1, 12) << "applied, and a file that includes itself ends there";
}

// Files that include each other many times over name millions of windows in a few kilobytes:
// the load stops at its bound, once, saying so; the opening's later loads read no more files of
// the override folder, and the next opening starts afresh.
TEST_F(Layouts, IncludesThatMultiplyStopAtTheLoadsBound)
{
    const auto repeated = [](const std::string& element, int times) {
        std::string body;
        for (int i = 0; i < times; ++i)
            body += element;
        return body;
    };
    // Panel is named 200 times, each time with 200 rows, and each row brings the 200 entries of
    // Cells.layout: 8,000,000 in all. None of those innermost entries matches or creates a window,
    // so the bound has to count names, not windows made.
    Write("UI/Layout/Rows.layout", Document(repeated("<Child Name=\"Knob\" Layout=\"Cells\" />", 200)));
    Write("UI/Layout/Cells.layout",
          Document(repeated("<Child Name=\"Nobody\" /><NewChild Type=\"Unknown\" Name=\"x\" />", 100)));
    testing::internal::CaptureStderr();
    // A load cut short by the bound still returns true, and what it applied before that stays.
    EXPECT_TRUE(
        LoadInto(repeated("<Child Name=\"Panel\" Layout=\"Rows\" />", 200) + "<Child Name=\"Label\" X=\"5\" />"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(label->GetBounds().x1, 0) << "what comes after the bound is skipped";
    EXPECT_NE(said.find("UI/Layout/Test.layout\" names more than"), std::string::npos) << said;
    // The first and the last match are the same place, so there is one message; the check above
    // has made sure there is at least one.
    EXPECT_EQ(said.find("Canvas layout"), said.rfind("Canvas layout")) << "said once: " << said;

    // The bound is the opening's: a later load of it is not read, and says nothing more.
    testing::internal::CaptureStderr();
    // The folder's file is no longer read, and the fixture's archive has no member of this path,
    // so nothing is left to load.
    EXPECT_FALSE(LoadInto("<Child Name=\"Label\" X=\"7\" />"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(label->GetBounds().x1, 0);
    canvas.ResetLayoutBudget();
    ASSERT_TRUE(LoadInto("<Child Name=\"Label\" X=\"7\" />"));
    EXPECT_EQ(label->GetBounds().x1, 7);
}

// Loads that each stay below the bound reach it together within one opening (a layout, its
// includes, the options pages opened later): the one that passes it stops there with the same
// message, and from then on the archive's own member of a path is read in place of the override
// folder's file, which the bound never stops.
TEST_F(Layouts, TheBoundCountsEveryLoadOfAnOpeningAndKeepsTheArchivesOwnLayout)
{
    // The member has the path that Load writes to, but moves Label to 44 instead of making boxes,
    // so Label's X tells which of the two was read.
    TestSupport::MemoryArchive memory({{"UI/Layout/Test.layout", Document("<Child Name=\"Label\" X=\"44\" />")}});
    ASSERT_TRUE(memory.IsOpen());
    canvas.SetResourceArchive(memory.archive);
    std::string boxes;
    // Three loads of 40,000 ask for 120,000 windows, so the third crosses the bound of 100,000
    // halfway through.
    for (int i = 0; i < 40000; ++i)
        boxes += "<NewChild Type=\"Divider\" Name=\"box" + std::to_string(i) + "\" />";
    const auto load = [&] { return LoadInto("<Child Name=\"Panel\">" + boxes + "</Child>"); };
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load());
    ASSERT_TRUE(load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "80,000 windows so far";
    // The knob and two sets of 40,000: a NewChild adds a window even when a sibling already has
    // its name.
    EXPECT_EQ(panel->GetChildren().size(), 80001u);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load());
    std::string said = testing::internal::GetCapturedStderr();
    // The third load made 20,000 of its 40,000 boxes before it stopped, and still counts as
    // loaded.
    EXPECT_EQ(panel->GetChildren().size(), 100001u) << "the knob and the opening's 100,000 boxes";
    EXPECT_NE(said.find("makes more than 100000 windows"), std::string::npos) << said;

    // The override folder's file is passed over for the archive's member, silently.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(panel->GetChildren().size(), 100001u);
    EXPECT_EQ(label->GetBounds().x1, 44);

    // The next opening reads the folder's file again.
    canvas.ResetLayoutBudget();
    ASSERT_TRUE(load());
    // The 100,001 children from before and a full set of 40,000.
    EXPECT_EQ(panel->GetChildren().size(), 140001u);
}

// 100,000 boxes in one file all load: joining the frame and the parent costs each the same,
// however many came before (the focus chain and the children list once searched every earlier
// window). One more is beyond what a load makes.
TEST_F(Layouts, AHundredThousandBoxesLoadAndNoMore)
{
    std::string body = "<Child Name=\"Panel\">";
    // The names run from box0 to box100000, so the last one is the box too many.
    for (int i = 0; i < 100001; ++i)
        body += "<NewChild Type=\"Divider\" Name=\"box" + std::to_string(i) + "\" X=\"1\" Width=\"2\" />";
    body += "</Child>";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadInto(body));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(panel->GetChildren().size(), 100001u) << "the knob and 100,000 boxes";
    EXPECT_EQ(panel->FindChild("box99999")->GetBounds().x1, 1);
    EXPECT_EQ(panel->FindChild("box100000"), nullptr);
    // A new window goes to the end of the focus chain, so the last box made is also the last in
    // the chain.
    EXPECT_EQ(frame.GetFocus().GetFocusChain().back(), panel->GetChildren().back());
    EXPECT_NE(said.find("makes more than 100000 windows"), std::string::npos) << said;
}

// A layout file beyond any layout's size is not read: the archive's member of that path is.
TEST_F(Layouts, AnOversizedFileIsRefusedForTheArchivesMember)
{
    const std::filesystem::path big = folder.File("UI/Layout/Test.layout");
    std::filesystem::create_directories(big.parent_path());
    {
        std::ofstream out(big, std::ios::binary);
        // The file starts with a valid layout, so a load that read it in spite of its size would
        // put Label at X 9.
        out << Document("<Child Name=\"Label\" X=\"9\" />");
    }
    // Sparse: the size without the disk space.
    std::filesystem::resize_file(big, (std::uintmax_t{64} << 20) + 1);
    testing::internal::CaptureStderr();
    // The size is one byte over 64 MiB. The fixture's archive has no member to take the file's
    // place, so the load fails as a whole.
    EXPECT_FALSE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Test.layout", &frame,
                                      main->GetDesignInterface()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(label->GetBounds().x1, 0);
    EXPECT_NE(said.find("Test.layout"), std::string::npos) << said;
}

// Every byte of a written file: declaration, attribute order, four blanks per level, " />" and
// CR LF, properties sorted by name, pruned and nested entries.
TEST_F(Layouts, AWrittenFileHasTheseBytes)
{
    label->SetDesignerMode(0);
    label->SetBounds(10, 20, 30, 40);
    ASSERT_TRUE(
        LoadInto("<Child Name=\"Label\"><Property Name=\"ToolTip\" Type=\"String\" Value=\"Tip\" />"
                 "<Property Name=\"Text\" Type=\"String\" Value=\"Gain &amp; width\" /></Child>"
                 "<Child Name=\"Panel\"><NewChild Name=\"Rule\" Type=\"Divider\" Hidden=\"true\" "
                 "X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\" /></Child>"));
    auto* const button = new ProbeWindow(&frame, main.get(), "Button", nullptr);
    button->SetDesignerMode(1);
    button->SetBounds(5, 6, 7, 8);
    // Leaves out Y alone: the expected Button element has X, Width and Height.
    button->AssignBoolProperty("SaveYPosition", false);
    // Pressed is added before Normal, while the expected file lists Normal first, so the order
    // there comes from sorting and not from adding.
    button->AddStringProperty("Bits Pressed", "Image", String(""));
    button->AddStringProperty("Bits Normal", "Image", String(""));
    canvas.GetPropertyTypeRegistry().DeserializeProperty(*button, "Bits Pressed", "Image", "UI/p.png").Emit();
    canvas.GetPropertyTypeRegistry().DeserializeProperty(*button, "Bits Normal", "Image", "UI/n.png").Emit();
    (new ProbeWindow(&frame, main.get(), "Internal", nullptr))->SetDesignerMode(4);
    // Has neither bounds to save nor children, so the file does not mention it. Internal, in mode
    // 4, is left out too.
    new ProbeWindow(&frame, main.get(), "Empty", nullptr);
    new UI::Window(&frame, main.get(), "Unregistered");
    // Marked as made by a layout, yet its class was not registered here, so there is no type name
    // for a NewChild element and the window is left out.
    main->GetChildren().back()->SetCreatedByLayout(true);
    auto* const sub = new ProbeWindow(&frame, main.get(), "Sub", nullptr);
    // A window with a key is written as a bare reference, and its children go into the key's own
    // file: one save makes both Saved.layout and Sub.layout.
    sub->SetLayoutKey("Sub");
    auto* const subChild = new ProbeWindow(&frame, sub, "Inner", nullptr);
    subChild->SetDesignerMode(0);
    subChild->SetBounds(1, 1, 2, 2);
    // Inner is written with its size only, without X and Y.
    subChild->DisableSavePosition();

    ASSERT_TRUE(Save(main.get()));
    EXPECT_EQ(ReadBack("UI/Layout/Saved.layout"),
              "<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n"
              "<QxCanvasLayout-1 X=\"0\" Y=\"0\" Width=\"400\" Height=\"300\">\r\n"
              "    <Child Name=\"Label\" X=\"10\" Y=\"20\" Width=\"30\" Height=\"40\">\r\n"
              "        <Property Name=\"Text\" Type=\"String\" Value=\"Gain &amp; width\" />\r\n"
              "        <Property Name=\"ToolTip\" Type=\"String\" Value=\"Tip\" />\r\n"
              "    </Child>\r\n"
              "    <Child Name=\"Panel\">\r\n"
              "        <NewChild Name=\"Rule\" Type=\"Divider\" X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\" "
              "Hidden=\"true\" />\r\n"
              "    </Child>\r\n"
              "    <Child Name=\"Button\" X=\"5\" Width=\"7\" Height=\"8\">\r\n"
              "        <Property Name=\"Bits Normal\" Type=\"Image\" Value=\"UI/n.png\" />\r\n"
              "        <Property Name=\"Bits Pressed\" Type=\"Image\" Value=\"UI/p.png\" />\r\n"
              "    </Child>\r\n"
              "    <Child Name=\"Sub\" Layout=\"Sub\" />\r\n"
              "</QxCanvasLayout-1>\r\n");
    // Unlike the root of Saved.layout, the root of an included file carries no bounds.
    EXPECT_EQ(ReadBack("UI/Layout/Sub.layout"),
              "<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n"
              "<QxCanvasLayout-1>\r\n"
              "    <Child Name=\"Inner\" Width=\"2\" Height=\"2\" />\r\n"
              "</QxCanvasLayout-1>\r\n");

    // What was written reads back into the same windows.
    label->SetBounds(0, 0, 1, 1);
    button->SetBounds(0, 0, 1, 1);
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                     "UI/Layout/Saved.layout", &frame, main->GetDesignInterface()));
    EXPECT_EQ(label->GetBounds(), Rect(10, 39, 20, 59));
    // The file holds no Y for Button, so the load keeps the 0 set just before instead of the
    // earlier 6.
    EXPECT_EQ(button->GetBounds(), Rect(5, 11, 0, 7));
}

TEST_F(Layouts, ArchivePathsAreCaseSensitiveAndIncludesComeFromTheArchive)
{
    TestSupport::MemoryArchive memory({{"UI/Layout/Main.layout", Document("<Child Name=\"Panel\" Layout=\"Knobs\" />")},
                                       {"UI/Layout/Knobs.layout", Document("<Child Name=\"Knob\" X=\"21\" />")}});
    ASSERT_TRUE(memory.IsOpen());
    canvas.SetResourceArchive(memory.archive);
    // An empty folder path leaves the archive as the only source, so these two fail on letter case
    // alone.
    EXPECT_FALSE(UI::LoadCanvasLayout(FilePath(), "UI/Layout/main.layout", &frame, main->GetDesignInterface()));
    EXPECT_FALSE(UI::LoadCanvasLayout(FilePath(), "UI/layout/Main.layout", &frame, main->GetDesignInterface()));
    EXPECT_EQ(knob->GetBounds().x1, 5);
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath(), "UI/Layout/Main.layout", &frame, main->GetDesignInterface()));
    EXPECT_EQ(knob->GetBounds().x1, 21);

    // A folder on disk comes first; what it lacks comes from the archive.
    Write("UI/Layout/Main.layout", Document("<Child Name=\"Label\" X=\"33\" />"));
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Main.layout", &frame,
                                     main->GetDesignInterface()));
    EXPECT_EQ(label->GetBounds().x1, 33);
    Write("UI/Layout/Main.layout", "not a layout");
    // The folder's file does not parse, so the archive's member of the same path is loaded in its
    // place.
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Main.layout", &frame,
                                     main->GetDesignInterface()));
}

TEST_F(Layouts, AWindowWithAKeyDeepInTheTreeGetsItsFile)
{
    // Only the innermost of the 40 windows has a key, and those above it have nothing of their own
    // to save. The save must still go all the way down to find it.
    UI::Window* parent = knob;
    for (int level = 0; level < 40; ++level)
        parent = new ProbeWindow(&frame, parent, "Level", nullptr);
    parent->SetLayoutKey("Deep");
    auto* const leaf = new ProbeWindow(&frame, parent, "Leaf", nullptr);
    leaf->SetDesignerMode(0);
    ASSERT_TRUE(Save(main.get())) << "the folders are made as needed";
    EXPECT_NE(ReadBack("UI/Layout/Deep.layout").find("<Child Name=\"Leaf\""), std::string::npos);
    EXPECT_NE(ReadBack("UI/Layout/Saved.layout").find("<Child Name=\"Level\" Layout=\"Deep\" />"), std::string::npos);
}

// The window core's own calls: a window reads its key's file from the override folder and writes
// it back there.
TEST_F(Layouts, AWindowLoadsAndSavesTheFileOfItsKey)
{
    Write("UI/Layout/Main.layout", Document("<Child Name=\"Label\" X=\"44\" />"));
    // Only the key is given; the folder comes from the override folder that the fixture set on the
    // archive.
    ASSERT_TRUE(main->LoadLayout("Main"));
    EXPECT_EQ(label->GetBounds().x1, 44);
    EXPECT_EQ(log.back(), "loaded Main");

    main->SetLayoutKey("Main");
    label->SetDesignerMode(0);
    label->SetBounds(45, 0, 100, 20);
    // With false the root element is written without Main's own bounds, as the expected bytes
    // show.
    ASSERT_TRUE(main->SaveLayout(false));
    EXPECT_EQ(ReadBack("UI/Layout/Main.layout"),
              "<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n"
              "<QxCanvasLayout-1>\r\n"
              "    <Child Name=\"Label\" X=\"45\" Y=\"0\" Width=\"100\" Height=\"20\" />\r\n"
              "</QxCanvasLayout-1>\r\n");
}

TEST_F(Layouts, AFileThatCannotBeWrittenFailsAndLeavesTheOldOne)
{
    Write("UI/Layout/Saved.layout", "old");
    // A save goes to this neighbouring path first and replaces the real file only afterwards, so a
    // failure at this point leaves the old content whole.
    std::filesystem::create_directories(folder.File("UI/Layout/Saved.layout.saving"));  // blocks the scratch file
    EXPECT_FALSE(Save(main.get()));
    EXPECT_EQ(ReadBack("UI/Layout/Saved.layout"), "old");
    EXPECT_FALSE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                      "UI/Layout/Saved.layout", nullptr, nullptr, {}))
        << "no canvas";
    EXPECT_FALSE(UI::SaveCanvasLayout(FilePath(), "UI/Layout/Other.layout", &frame, main->GetDesignInterface(), {}))
        << "no folder";
}

// Mutated and truncated copies of a layout: each loads or fails, never crashes, and a failed load
// leaves every window as it was.
TEST_F(Layouts, MutatedFilesLoadOrFailWithoutHarm)
{
    const std::string knobs = Document("<Child Name=\"Knob\" X=\"11\" />");
    // Brings together hiding, escaped text, a style variable, an include, a new window and a
    // property on the root, so that mutations reach each of these paths.
    const std::string fixture = Document(
        "<Child Name=\"Label\" X=\"10\" Y=\"20\" Width=\"30\" Height=\"40\" Hidden=\"true\">\n"
        "    <Property Name=\"Text\" Type=\"String\" Value=\"a &amp; b\" />\n"
        "    <Property Name=\"Fill\" Type=\"Color\" Value=\"var(fog)\" />\n"
        "</Child>\n"
        "<Child Name=\"Panel\" Layout=\"Knobs\">\n"
        "    <NewChild Name=\"Rule\" Type=\"Divider\" X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\" />\n"
        "    <Child Name=\"Knob\" Width=\"9\" />\n"
        "</Child>\n"
        "<Property Name=\"ToolTip\" Type=\"String\" Value=\"root\" />\n");
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 random(20261216u);
    // Built from the format's own names and signs, so that many mutations stay close to a valid
    // layout; the last byte never occurs in valid UTF-8.
    const std::string alphabet = "<>/=\"& \n\tQxCanvasLayout-1ChildNewPropertyNameXYWidthHeightHidden0123456789\xff";
    // Lists name, bounds and visibility for each window from Main down, so two lists differ as
    // soon as a window is added, moved or hidden.
    const auto state = [this] {
        std::vector<std::string> lines;
        ApplyToWindowTree(main.get(), [&lines](UI::Window* w) {
            lines.push_back(std::string(w->GetName().Bytes()) + w->GetBounds().ToString().Bytes() +
                            (w->IsVisible() ? "+" : "-"));
            return UI::Window::TraversalControl::Descend;
        });
        return lines;
    };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = fixture;
        TestSupport::MutateText(text, random, alphabet);
        // Removes the Rule windows that earlier rounds created, or the tree would grow from round
        // to round. It must come before the state is taken, as it changes the tree itself.
        main->DeleteLayoutChildren();
        const std::vector<std::string> before = state();
        TestSupport::MemoryArchive memory({{"UI/Layout/Test.layout", text}, {"UI/Layout/Knobs.layout", knobs}});
        canvas.SetResourceArchive(memory.archive);
        if (UI::LoadCanvasLayout(FilePath(), "UI/Layout/Test.layout", &frame, main->GetDesignInterface())) {
            ++loaded;
        } else {
            ASSERT_EQ(state(), before) << text;
        }
    }
    // Both outcomes must occur: if all rounds loaded or all failed, one half of the loop's checks
    // would never have run.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
    // Each round's archive lived only inside the loop, so the canvas is given back the fixture's
    // own.
    canvas.SetResourceArchive(archive);
}

}  // namespace
