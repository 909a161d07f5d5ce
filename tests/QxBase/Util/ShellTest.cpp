/*
 * Checks what the desktop's opener is handed for a URL or a help document, and what the caller
 * gets back. The fixture puts a lambda in place of the program launcher, logs the argument of each
 * start and answers with a result the test chooses. A case therefore compares two things: the
 * logged text and the returned bool. Compiled help looks for a page on disk, so that test builds
 * one in a scratch folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/Shell.h"
#include "platform/system/Shell.h"
#include "tests/support/ScratchFolder.h"

namespace Util {
namespace {

// Records what would have been started instead of starting it.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so it must not stay installed once the fixture is gone; the
        // launcher it displaces is kept for TearDown to put back.
        previous_ =
            Win::SetProgramLauncher([this](const std::string& program, const std::vector<std::string>& arguments) {
                EXPECT_EQ(program, "xdg-open");
                EXPECT_EQ(arguments.size(), 1u);
                // A failed EXPECT_EQ does not stop the lambda, so an empty argument list still
                // gets here and must not be indexed.
                opened_.push_back(arguments.empty() ? std::string() : arguments[0]);
                return started_;
            });
    }
    void TearDown() override { Win::SetProgramLauncher(previous_); }

    std::vector<std::string> opened_;
    bool started_ = true;

private:
    Win::ProgramLauncher previous_;
};

TEST_F(ShellTest, UrlsGoToTheOpenerWhole)
{
    struct Case {
        const char* url;
        bool started;
        std::vector<std::string> opened;
        bool result;
    };
    // A launcher that refuses still logs the URL, but the result is false. The empty URL must not
    // reach the launcher at all: nothing is logged, and the result is false although started is
    // true.
    const Case cases[] = {
        {"https://example.com/help?page=3&lang=de", true, {"https://example.com/help?page=3&lang=de"}, true},
        {"file:///opt/Help/Manual.html#bands", true, {"file:///opt/Help/Manual.html#bands"}, true},
        {"https://example.com/", false, {"https://example.com/"}, false},
        {"", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened_.clear();
        started_ = c.started;
        EXPECT_EQ(OpenURL(c.url), c.result);
        EXPECT_EQ(opened_, c.opened);
    }
}

TEST_F(ShellTest, HelpDocumentsOpenByTheirKind)
{
    // Context 7 stands in two rows, so a search that took the last match would give "#second" and
    // fail.
    const HelpAnchor anchors[] = {{7, "#crossover"}, {9, "#stereoizer"}, {7, "#second"}};
    struct Case {
        const char* label;
        const char* path;
        std::optional<uint32_t> context;
        std::optional<std::string> opened;
    };
    // A page becomes a file URL with its blanks escaped, while a PDF stays a plain path and
    // ignores its context.
    const Case cases[] = {
        {"upper-case extension, blanks", "/opt/My Help/Manual.HTML", std::nullopt, "file:///opt/My%20Help/Manual.HTML"},
        {"anchor of the first matching row", "/opt/Help/Manual.html", 7u, "file:///opt/Help/Manual.html#crossover"},
        {"another row", "/opt/Help/Manual.htm", 9u, "file:///opt/Help/Manual.htm#stereoizer"},
        {"no row matches", "/opt/Help/Manual.HTML", 3u, "file:///opt/Help/Manual.HTML"},
        {"pdf as it is", "/opt/My Help/Manual.PDF", 7u, "/opt/My Help/Manual.PDF"},
        {"compiled help without its page", "/opt/Help/Manual.chm", 7u, std::nullopt},
        {"no path", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        opened_.clear();
        const bool result = OpenHelpFile(FilePath(c.path), c.context, 3, anchors);
        EXPECT_EQ(result, c.opened.has_value());
        EXPECT_EQ(opened_, c.opened ? std::vector<std::string>{*c.opened} : std::vector<std::string>{});
    }

    opened_.clear();
    // With a count of 0 the null table must not be read; context 7 then simply adds no anchor.
    EXPECT_TRUE(OpenHelpFile(FilePath("/opt/Help/Manual.html"), 7u, 0, nullptr));
    EXPECT_EQ(opened_, std::vector<std::string>{"file:///opt/Help/Manual.html"});
}

TEST_F(ShellTest, CompiledHelpOpensThePageBesideIt)
{
    TestSupport::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.File("User Guide"));
    // The temporary stream closes at the end of this statement, so the page is complete before it
    // is looked for.
    std::ofstream(scratch.File("User Guide") / "Imager.html") << "<html></html>";
    const std::string folder = scratch.File("User Guide").string();
    const std::string url = "file://" + std::string(scratch.Path().string()) + "/User%20Guide/Imager.html";
    const HelpAnchor anchors[] = {{42, "#vectorscope"}};

    EXPECT_TRUE(OpenHelpFile(FilePath((folder + "/Imager.chm").c_str()), 42u, 1, anchors));
    EXPECT_TRUE(OpenHelpFile(FilePath((folder + "/Imager.chm").c_str()), std::nullopt, 1, anchors));
    started_ = false;
    EXPECT_FALSE(OpenHelpFile(FilePath((folder + "/Imager.chm").c_str()), std::nullopt, 1, anchors));
    EXPECT_EQ(opened_, (std::vector<std::string>{url + "#vectorscope", url, url}));
}

}  // namespace
}  // namespace Util
