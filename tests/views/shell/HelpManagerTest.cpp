/*
 * Checks which address the help manager hands to the browser and which message it shows when the
 * browser does not start. The fixture points the home folder at a scratch folder and replaces the
 * program launcher and the message box with recorders, so no real browser or dialog appears. A
 * test calls OpenHelp and then compares the recorded lists. The last test covers the conversion
 * from path to file URL by itself and needs no fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/system/Shell.h"
#include "platform/win/MessageBox.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "ui/help/HelpManager.h"

namespace {

// Cuts each UTF-16 unit down to one char, which is right for ASCII only. The expected messages are
// all ASCII.
std::string Text(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// A home folder of the test's own with a Documents folder, a browser that records what it is
// given (and may refuse to start), and message boxes that record what they say.
class HelpManagerTest : public ::testing::Test {
protected:
    HelpManagerTest()
    {
        // The default setup has a Documents folder but no maker's folder in it; a test that needs
        // the latter calls MakeMakerFolder.
        std::filesystem::create_directories(documents());
        previousLauncher_ =
            Win::SetProgramLauncher([this](const std::string& program, const std::vector<std::string>& arguments) {
                EXPECT_EQ(program, Win::kShellOpener);
                // An empty argument list is recorded as an empty string, so each launch adds
                // exactly one entry and the count stays reliable.
                opened.push_back(arguments.empty() ? std::string() : arguments[0]);
                // Read at the time of the launch, so a test can change the flag between two calls.
                return browserStarts;
            });
        previousScript_ = Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& request) {
            boxes.push_back(request);
            return Win::IDOK;
        });
    }
    // Both hooks are global and their lambdas capture this, so they must be put back before the
    // fixture is gone.
    ~HelpManagerTest() override
    {
        Win::SetProgramLauncher(previousLauncher_);
        Win::SetMessageBoxScript(previousScript_);
    }

    std::filesystem::path documents() const { return home_.Path() / "Documents"; }
    std::string DocumentsURL() const { return "file://" + documents().string(); }
    void MakeMakerFolder() const { std::filesystem::create_directories(documents() / "Tavrion"); }

    // Declared before the two variables below because both take their value from its path when
    // they are built.
    TestSupport::ScratchFolder home_{"qx-help"};
    TestSupport::ScopedEnvironment homeVariable_{"HOME", home_.Path().string()};
    TestSupport::ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", (home_.Path() / ".config").string()};
    bool browserStarts = true;
    std::vector<std::string> opened;
    std::vector<Win::MessageBoxRequest> boxes;

private:
    Win::ProgramLauncher previousLauncher_;
    Win::MessageBoxScript previousScript_;
};

TEST_F(HelpManagerTest, EachTopicOpensItsPageBelowTheMakersFolder)
{
    struct Case {
        uint32_t topic;
        const char* page;
    };
    // Several topics share a page, and an unknown one such as 30 has an empty page, which leaves
    // the address ending at the language folder.
    const Case cases[] = {
        {0, "index.html"},         {1, "index.html"},         {5, "options/index.html"}, {2, "options/index.html"},
        {7, "options/index.html"}, {8, "presets/index.html"}, {11, "imager/index.html"}, {30, ""},
        {0xFFFFFFFFu, ""},
    };
    Help::HelpManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        opened.clear();
        manager.OpenHelp(c.topic);
        ASSERT_EQ(opened.size(), 1u);
        // The spaces in the folder names arrive as %20, so %209 is a space followed by the digit
        // 9.
        EXPECT_EQ(opened[0], DocumentsURL() + "/Tavrion/Pellux%209/HTML%20Help/en/" + c.page);
    }
    // None of the help files exist in the scratch home, yet no box appears: their absence matters
    // only once the browser fails to start.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpManagerTest, AConfiguredFolderReplacesTheDefaultHelpFolder)
{
    Help::HelpManager manager(String("Manuals/"));
    EXPECT_EQ(manager.GetHelpDocPath(), String("Manuals/"));
    manager.OpenHelp(0);
    ASSERT_EQ(opened.size(), 1u);
    // The configured folder replaces the whole default part, including its language folder, but
    // still lies below the maker's folder.
    EXPECT_EQ(opened[0], DocumentsURL() + "/Tavrion/Manuals/index.html");
}

TEST_F(HelpManagerTest, WithoutTheBrowserTheBoxSaysWhetherTheHelpFilesAreThere)
{
    browserStarts = false;
    Help::HelpManager manager;
    // The same call is made twice, first without and then with the maker's folder, so boxes[0]
    // reports missing files and boxes[1] a browser that failed.
    manager.OpenHelp(0);
    MakeMakerFolder();
    manager.OpenHelp(0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Text(boxes[0].text),
              "Pellux Help Documentation could not be loaded because the necessary files are not located in the "
              "expected directory. Please re-install Pellux to restore the help files.");
    EXPECT_EQ(Text(boxes[1].text),
              "An error occurred while trying to launch your web browser to view the help documentation.  Please "
              "contact Tavrion support for assistance.");
    for (const Win::MessageBoxRequest& box : boxes) {
        EXPECT_EQ(Text(box.caption), "Unable to Launch Help");
        // The type packs icon and buttons into one number, so each is masked out before it is
        // compared.
        EXPECT_EQ(box.type & Win::MB_ICONMASK, Win::MB_ICONWARNING);
        EXPECT_EQ(box.type & Win::MB_TYPEMASK, Win::MB_OK);
        EXPECT_EQ(box.owner, nullptr);
    }
}

TEST_F(HelpManagerTest, TheOverrideFolderOpensItsOwnPageAndIsCheckedForIt)
{
    // The name contains a space on purpose, so that the escaping of the override path is tested
    // too.
    TestSupport::ScratchFolder folder{"qx-help doc"};
    Help::HelpManager manager;
    manager.SetHelpFolderOverride(String(folder.Path().string().c_str()));
    manager.OpenHelp(8);
    ASSERT_EQ(opened.size(), 1u);
    std::string escaped = folder.Path().string();
    escaped.replace(escaped.find(' '), 1, "%20");
    EXPECT_EQ(opened[0], "file://" + escaped + "/presets/index.html");

    // The maker's folder in Documents does not count: the page itself must be there.
    MakeMakerFolder();
    browserStarts = false;
    manager.OpenHelp(8);
    // Only now does the page exist, so the call above yields the message about missing files and
    // the one below the message about the browser.
    std::filesystem::create_directories(folder.Path() / "presets");
    std::ofstream(folder.Path() / "presets" / "index.html") << "<html></html>";
    manager.OpenHelp(8);
    ASSERT_EQ(boxes.size(), 2u);
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the text starts with this phrase.
    EXPECT_EQ(Text(boxes[0].text).rfind("Pellux Help Documentation could not be loaded", 0), 0u);
    EXPECT_EQ(Text(boxes[1].text).rfind("An error occurred", 0), 0u);
}

TEST_F(HelpManagerTest, WithoutADocumentsFolderTheURLLacksItsFolderPart)
{
    std::filesystem::remove_all(documents());
    browserStarts = false;
    Help::HelpManager manager;
    manager.OpenHelp(0);
    ASSERT_EQ(opened.size(), 1u);
    // The file scheme, the Documents path and the maker's folder all drop out together, and the
    // browser is still called with what remains.
    EXPECT_EQ(opened[0], "/Pellux%209/HTML%20Help/en/index.html");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Text(boxes[0].text).rfind("Pellux Help Documentation could not be loaded", 0), 0u);
}

TEST(HelpFileURL, EncodesEverythingButThePathsOwnCharacters)
{
    struct Case {
        const char* path;
        std::optional<std::string> url;
    };
    // Slashes and letters stay as they are, while a space, #, ? and % are escaped. A non-ASCII
    // letter is escaped byte by byte, so the two UTF-8 bytes C3 A9 become %C3%A9. A relative or
    // empty path has no URL.
    const Case cases[] = {
        {"/home/a/Documents/Tavrion", "file:///home/a/Documents/Tavrion"},
        {"/home/a b/x#y?z%", "file:///home/a%20b/x%23y%3Fz%25"},
        {"/h\xC3\xA9", "file:///h%C3%A9"},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<String> url = Help::HelpManager::FileURLFromPath(String(c.path));
        // Compares presence first; once both agree, testing url alone is enough to read either
        // value.
        ASSERT_EQ(url.has_value(), c.url.has_value());
        if (url) {
            EXPECT_EQ(url->Bytes(), *c.url);
        }
    }
}

}  // namespace
