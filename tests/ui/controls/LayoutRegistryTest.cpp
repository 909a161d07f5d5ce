/*
 * Checks that the layout catalogue survives a round trip through files. The fixture writes a
 * generated layout with one child per type into a scratch folder and registers the types on its
 * canvas; the test loads that file under the main window, asks the factory for each child's type
 * name, saves the tree and searches the saved text. The type list drives the generated file and
 * the checks alike, with an entry's index giving its name and place.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

// A layout that names every type of the layout catalogue, read through the canvas's layout reader
// into a frame and written back: each window is made by its row and named by it again.
namespace {

// The factory must hold exactly as many types as this list, so a type registered or removed there
// needs the same change here. The order only affects child names and grid positions.
const std::vector<std::string> kCatalogue = {"CanvasSimpleSlider_Horizontal",
                                             "SimplePushButton",
                                             "SimpleEdit",
                                             "Window",
                                             "Box",
                                             "SimpleComboBox",
                                             "Text",
                                             "MultiText",
                                             "PushButton",
                                             "RadioButton",
                                             "PixmapButton",
                                             "SimpleBannerBG",
                                             "SimpleCheckBox",
                                             "SimpleSliderGroup Horizontal",
                                             "SimpleSliderGroup Vertical",
                                             "Bitmap",
                                             "OnOffButton",
                                             "MouseOverPixmapButton",
                                             "LabeledMouseOverPixmapButton",
                                             "ImageSliderGroup",
                                             "PixmapKnob",
                                             "FilmStripAnimationLoop",
                                             "Hyperlink",
                                             "Line",
                                             "ListBox",
                                             "ScrubText"};

std::string ChildName(std::size_t index)
{
    return "W" + std::to_string(index);
}

std::string Catalogue()
{
    std::string body;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        // Children sit in a grid of ten per row. Index 13 gives X = 10 + 60 * 3 = 190 and Y = 10 +
        // 40 * 1 = 50; the 26 entries fill three rows and stay inside the 640 x 160 main window.
        body += "<NewChild Name=\"" + ChildName(i) + "\" Type=\"" + kCatalogue[i] + "\" X=\"" +
                std::to_string(10 + 60 * static_cast<int>(i % 10)) + "\" Y=\"" +
                std::to_string(10 + 40 * static_cast<int>(i / 10)) + "\" Width=\"50\" Height=\"30\" />\n";
    }
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
}

class LayoutCatalogue : public ::testing::Test {
protected:
    LayoutCatalogue()
    {
        EXPECT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        // The types have to be registered before a test loads the layout, since a new canvas knows
        // none.
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        main.SetBounds(0, 0, 640, 160);
        const std::filesystem::path file = folder.File("UI/Layout/Catalogue.layout");
        // An ofstream creates the file but not its missing parent folders.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before a test reads it.
        std::ofstream(file, std::ios::binary) << Catalogue();
    }

    TestSupport::ScratchFolder folder;
    UI::Canvas canvas{"UI/Layout"};
    // Frame and window refer to the members above them, so this order must stay: each is built
    // after what it uses and destroyed before it. The inclusive Rect 0 to 639 by 0 to 159 matches
    // the 640 x 160 bounds given to the main window.
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 639, 0, 159)};
    UI::Window main{&frame, nullptr, "Main"};
};

TEST_F(LayoutCatalogue, EveryTypeIsMadeByItsRowAndWrittenBackUnderItsName)
{
    EXPECT_EQ(canvas.GetWindowFactory().GetTypeNames().size(), kCatalogue.size());
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Catalogue.layout", &frame,
                                     main.GetDesignInterface()));
    const UI::WindowFactory& factory = canvas.GetWindowFactory();
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        SCOPED_TRACE(kCatalogue[i]);
        UI::Window* made = main.FindChild(String(ChildName(i).c_str()));
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsCreatedByLayout());
        // The reverse lookup: the factory must name the finished window with the same text that
        // created it, which is what saving relies on for the Type attribute.
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(kCatalogue[i].c_str()));
        EXPECT_EQ(made->GetBounds().x1, 10 + 60 * static_cast<int>(i % 10));
    }

    ASSERT_TRUE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                     "UI/Layout/Saved.layout", &frame, main.GetDesignInterface(), {}));
    std::ifstream in(folder.File("UI/Layout/Saved.layout"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        // Name and type are searched as one string, so a type saved under another child fails. The
        // closing quote after the name stops W1 from matching W10.
        const std::string entry = "Name=\"" + ChildName(i) + "\" Type=\"" + kCatalogue[i] + "\"";
        EXPECT_NE(saved.find(entry), std::string::npos) << entry;
    }
}

TEST_F(LayoutCatalogue, ANewCanvasStartsWithAnEmptyFactory)
{
    // The fixture has already registered the types on its own canvas, so an empty list here shows
    // that registration belongs to one canvas and isn't shared.
    UI::Canvas other("UI/Layout");
    EXPECT_TRUE(other.GetWindowFactory().GetTypeNames().empty());
}

}  // namespace
