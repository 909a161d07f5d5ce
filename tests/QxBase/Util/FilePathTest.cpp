#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "QxBase/Util/FilePath.h"

namespace {

// Sets or removes $HOME for one scope.
class HomeScope {
public:
    // A null value removes the variable, which is a different case from setting it to an empty
    // text.
    explicit HomeScope(const char* value)
    {
        // The old value is copied into a string, because the pointer from getenv may no longer
        // hold after setenv or unsetenv.
        if (const char* old = std::getenv("HOME"))
            saved_ = old;
        if (value) {
            setenv("HOME", value, 1);
        } else {
            unsetenv("HOME");
        }
    }
    ~HomeScope()
    {
        // An empty optional means HOME was not set before, so it is removed again rather than left
        // as an empty text.
        if (saved_) {
            setenv("HOME", saved_->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

private:
    std::optional<std::string> saved_;
};

// Changes the working directory for one scope.
class WorkingDirectoryScope {
public:
    explicit WorkingDirectoryScope(const char* folder)
    {
        char buffer[4096];
        // If getcwd fails, the destructor goes to the root instead of to an empty path, which
        // chdir would refuse.
        saved_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(chdir(folder), 0);
    }
    ~WorkingDirectoryScope() { EXPECT_EQ(chdir(saved_.c_str()), 0); }

private:
    std::string saved_;
};

// A String that may be null, for tables that tell null from empty.
void ExpectText(const String& actual, std::optional<const char*> expected)
{
    if (!expected) {
        EXPECT_TRUE(actual.IsNull()) << "'" << actual.Bytes() << "' instead of null";
        return;
    }
    // An expected "" still demands a text that is not null; comparing bytes alone would not make
    // that distinction plain.
    EXPECT_FALSE(actual.IsNull());
    EXPECT_EQ(actual.Bytes(), *expected);
}

TEST(FilePath, BlankTextGivesTheNullPath)
{
    struct Case {
        const char* name;
        FilePath path;
    };
    const Case cases[] = {
        {"default", FilePath()},
        {"null pointer", FilePath(static_cast<const char*>(nullptr))},
        {"null String", FilePath(String())},
        {"empty", FilePath("")},
        {"blanks of every kind", FilePath(" \t\n\v\f\r ")},
        {"directory text of blanks", FilePath::FromDirectoryText("  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.path.Text().IsNull());
        EXPECT_TRUE(c.path.IsEmpty());
        EXPECT_TRUE(c.path.NativeText().IsEmpty());
    }
}

TEST(FilePath, AbsoluteTextIsKeptAsGiven)
{
    // Separators and trailing separators are not touched; a leading '/' is the Linux root.
    const char* const texts[] = {"C:\\Data\\",  "C:/Data/take.wav", "C:x", "\\\\srv\\share",
                                 "//srv/share", "/home/u/a.txt",    "/",   "\\x\\y",
                                 "\\\\?\\C:\\x"};
    // "C:x" has no separator after the drive, yet it is kept too: a drive letter is enough to stop
    // the working directory from being put in front.
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FilePath(text).Text().Bytes(), text);
    }
}

TEST(FilePath, RelativeTextIsResolvedAgainstTheWorkingDirectory)
{
    const std::string cwd = FilePath::CurrentDirectory().Bytes();
    // The expectations below are plain concatenation, so the folder has to bring its own
    // separator: "/work/" and ".." give "/work/..".
    ASSERT_EQ(cwd.back(), '/');
    // The text is appended untouched: the blanks around x stay and ".." is not resolved. A ~
    // stands for the home folder only when it is alone or followed by a separator, so "~x" and
    // "a~b" are ordinary names.
    const char* const texts[] = {"Presets/a.txt", " x ", "a~b", "~x", ".."};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FilePath(text).Text().Bytes(), cwd + text);
    }
}

TEST(FilePath, CurrentDirectoryEndsWithOneSeparator)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(FilePath::CurrentDirectory().Bytes(), std::string(buffer) + "/");

    // At the root a doubled "//" would turn every relative text into a network path.
    WorkingDirectoryScope atRoot("/");
    EXPECT_EQ(FilePath::CurrentDirectory(), "/");
    EXPECT_EQ(FilePath("a/b").Text(), "/a/b");
}

TEST(FilePath, HomeIsExpanded)
{
    struct Case {
        const char* home;  // null: unset
        const char* text;
        const char* expected;
    };
    // The separator after ~ is replaced by a single '/', whether or not $HOME ends with one, and
    // the rest is kept: "~\Music\" becomes "/home/tester/Music\". An unset HOME acts like the
    // root.
    const Case cases[] = {
        {"/home/tester", "~", "/home/tester/"},
        {"/home/tester", "~/", "/home/tester/"},
        {"/home/tester", "~/Music", "/home/tester/Music"},
        {"/home/tester", "~\\Music\\", "/home/tester/Music\\"},
        {"/home/tester/", "~/Music", "/home/tester/Music"},
        {"/", "~/Music", "/Music"},
        {nullptr, "~/Music", "/Music"},
        {nullptr, "~", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + c.text);
        // The variable has to be in place before the path is built, and it is put back at the end
        // of each pass.
        HomeScope home(c.home);
        EXPECT_EQ(FilePath(c.text).Text().Bytes(), c.expected);
    }
}

TEST(FilePath, FromDirectoryTextAddsOneTrailingSeparator)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Either kind of separator at the end counts, so nothing is added after "C:\Data\". Where one
    // is missing it is '/', even if the text uses backslashes.
    const Case cases[] = {
        {"C:\\Data", "C:\\Data/"},
        {"C:\\Data\\", "C:\\Data\\"},
        {"/var/lib/", "/var/lib/"},
        {"/var/lib", "/var/lib/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath::FromDirectoryText(c.text).Text().Bytes(), c.expected);
    }
}

TEST(FilePath, IsRelative)
{
    struct Case {
        const char* text;
        bool relative;
    };
    // The question is about the text as given, before any expansion, so "~/x" is relative although
    // a path built from it would be absolute. Empty text is not relative.
    const Case cases[] = {
        {"", false},
        {"C:x", false},
        {"C:\\", false},
        {"\\\\srv\\share", false},
        {"//srv/share", false},
        {"/x", false},
        {"/", false},
        {"\\x", false},
        {"x", true},
        {"./x", true},
        {"~/x", true},
        {"..", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath::IsRelative(c.text), c.relative);
    }
}

TEST(FilePath, AsDirectory)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\\\\?\\C:\\x\\y\\..\\z\\\\", "C:/x/z/"},
        {"\\\\?\\", "/"},
        {"", "/"},
        {"C:/", "C:/"},
        {"C:", "C:/"},
        {"///", "/"},
        {"/", "/"},
        {"//server/share", "//server/share/"},
        {"\\\\server\\share\\\\x", "//server/share/x/"},
        {"a//b///", "a/b/"},
        {"/home/u/../x", "/home/x/"},
        {"/home/u/./x", "/home/u/./x/"},
        {"a/b/../../c", "c/"},
        // Nothing is left: the root.
        {"a/..", "/"},
        // Leading ".." has nothing to cancel, also when repeated.
        {"../a", "../a/"},
        {"../../a", "../../a/"},
        // An absolute path stays absolute: ".." does not climb out of the root or the drive.
        {"/../a", "/a/"},
        {"/x/../../a", "/a/"},
        {"C:/../a", "C:/a/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath::AsDirectory(c.text).Bytes(), c.expected);
    }
    // A null String gives the root, like the empty text in the table.
    EXPECT_EQ(FilePath::AsDirectory(String()).Bytes(), "/");
}

TEST(FilePath, LexicallyNormal)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\a\\.\\b\\..\\c", "C:/a/c"},
        {"C:\\a\\\\b\\", "C:/a/b/"},
        {"C:/a/..", "C:/"},
        {"C:/..", "C:/"},
        {"/a/./b/../c/", "/a/c/"},
        {"/a/b/..", "/a/"},
        {"/a/.", "/a/"},
        {"/../x", "/x"},
        {"//srv/share/x/../y", "//srv/share/y"},
        {"\\\\srv\\share\\..", "//srv/"},
        {"\\\\?\\C:\\x\\..\\y", "\\\\?\\C:/y"},
        // 8.3 short names carry '~'; such texts are left to the long form, which keeps them.
        {"/a/PROGRA~1/../b", "/a/PROGRA~1/../b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath(c.text).LexicallyNormal().Bytes(), c.expected);
    }
    EXPECT_TRUE(FilePath().LexicallyNormal().IsEmpty());
}

TEST(FilePath, LongFormHasNoShortNamesToExpand)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Local texts come back byte for byte, even when they do not exist. Network paths change:
    // their separators become backslashes and those at the end are dropped, so "//srv/share//"
    // gives "\\srv\share".
    const Case cases[] = {
        {"/no/such/PROGRA~1/file", "/no/such/PROGRA~1/file"},
        {"C:/Data/", "C:/Data/"},
        {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},
        // Network paths come back in the shape the system call leaves them.
        {"\\\\srv\\share\\x\\", "\\\\srv\\share\\x"},
        {"//srv/share//", "\\\\srv\\share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath(c.text).LongForm().Bytes(), c.expected);
    }
}

TEST(FilePath, NativeAndCleanForms)
{
    // The native form keeps '/' here: Linux takes no '\'. Its root keeps its one separator.
    struct Case {
        const char* text;
        const char* native;
        const char* nativeDirectory;
    };
    // The file form drops the separator at the end, so the drive root "C:/" shrinks to "C:"; the
    // directory form puts it back. Only "/" keeps its separator in both.
    const Case cases[] = {
        {"C:/Data/", "C:/Data", "C:/Data/"},
        {"C:\\Data\\take.wav", "C:/Data/take.wav", "C:/Data/take.wav/"},
        {"C:/", "C:", "C:/"},
        {"\\\\?\\C:\\x\\y\\..\\z\\\\", "C:/x/z", "C:/x/z/"},
        {"\\\\srv\\share\\a\\", "//srv/share/a", "//srv/share/a/"},
        {"/home/u/x/../y/", "/home/u/y", "/home/u/y/"},
        {"/tmp//a/./b", "/tmp/a/b", "/tmp/a/b/"},
        {"/", "/", "/"},
        {"\\", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FilePath path(c.text);
        EXPECT_EQ(path.NativeText().Bytes(), c.native);
        // The clean form is held to the same column as the native one, so the two must agree on
        // this platform.
        EXPECT_EQ(path.CleanText().Bytes(), c.native);
        EXPECT_EQ(path.NativeDirectoryText().Bytes(), c.nativeDirectory);
    }
    EXPECT_EQ(FilePath().NativeText().Bytes(), "");
    EXPECT_EQ(FilePath().CleanText().Bytes(), "");
}

TEST(FilePath, Parent)
{
    struct Case {
        const char* text;
        const char* parent;
    };
    // Separators at the end are skipped before the last name is cut off. A parent that is a drive
    // root keeps its separator in the style given ("C:\Data" gives "C:\"), other parents have
    // none. A drive root is its own parent, while the Linux root gives ".".
    const Case cases[] = {
        {"C:/Data", "C:/"}, {"C:\\Data", "C:\\"},  {"C:", "C:/"}, {"C:/", "C:/"}, {"C:\\Data\\x\\", "C:\\Data"},
        {"/x", "/"},        {"/home/u/", "/home"}, {"/", "."},    {"///", "."},   {"//srv/share", "//srv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath(c.text).Parent().Text().Bytes(), c.parent);
    }
    // The parent is taken as it is, without the working directory: "." stays "." all the way up.
    EXPECT_EQ(FilePath().Parent().Text(), ".");
    // The second step starts from "." and must stay there, so a loop that climbs until the parent
    // is null would not end.
    EXPECT_EQ(FilePath().Parent().Parent().Text(), ".");
}

TEST(FilePath, FileNameExtensionAndBaseName)
{
    struct Case {
        const char* text;
        std::optional<const char*> fileName;
        std::optional<const char*> extension;  // nullopt: a null text
        const char* baseName;
    };
    // Only the last name is searched for a dot, so "rev.2" in the folder gives "file" no
    // extension. The last dot decides: "archive.tar.gz" splits into "archive.tar" and "gz", and
    // ".profile" is nothing but extension. A dot with nothing after it gives a null extension, no
    // dot at all an empty one. The file name is null for a bare drive but empty for "/".
    const Case cases[] = {
        {"C:/Data/file.txt/", "file.txt", "txt", "file"},
        {"C:/rev.2/file", "file", "", "file"},
        {"C:/x/file.", "file.", std::nullopt, "file"},
        {"C:/x/archive.tar.gz", "archive.tar.gz", "gz", "archive.tar"},
        {"C:name.wav", "name.wav", "wav", "name"},
        {"C:", std::nullopt, "", ""},
        {"\\\\srv\\share\\a.b\\\\", "a.b", "b", "a"},
        {"/home/u/.profile", ".profile", "profile", ""},
        {"/", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FilePath path(c.text);
        ExpectText(path.FileName(), c.fileName);
        ExpectText(path.Extension(), c.extension);
        EXPECT_EQ(path.BaseName().Bytes(), c.baseName);
    }
}

TEST(FilePath, RootsAndDisplayNames)
{
    struct Case {
        const char* text;
        bool root;
        std::optional<const char*> displayName;
    };
    // A root shows its whole text as it was given, since it has no last name to show; other paths
    // show the last name without separators.
    const Case cases[] = {
        {"C:\\", true, "C:\\"},
        {"C:/", true, "C:/"},
        {"C:", true, "C:"},
        {"\\\\?\\C:\\", true, "\\\\?\\C:\\"},
        {"//a/", true, "//a/"},
        {"/", true, "/"},
        {"//", true, "//"},
        // A folder under the Linux root has a three-character directory form too.
        {"/a/", false, "a"},
        {"/home", false, "home"},
        {"C:/Data/take.wav", false, "take.wav"},
        {"//srv/share", false, "share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FilePath path(c.text);
        EXPECT_EQ(path.IsRoot(), c.root);
        ExpectText(path.DisplayName(), c.displayName);
    }
    // The null path counts as a root too, so IsRoot alone does not prove that there is a path to
    // show.
    EXPECT_TRUE(FilePath().IsRoot());
    EXPECT_TRUE(FilePath().DisplayName().IsNull());
}

TEST(FilePath, EqualityIgnoresCaseSeparatorsAndDots)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"C:\\A\\b", "c:/a/B/", true},     {"C:/a/./b", "C:/a/b", true},
        {"\\\\?\\C:\\x", "C:/x", true},    {"C:/a/b/../c", "C:\\A\\C\\\\", true},
        {"/home/U/x", "/home/u/x/", true}, {"/a/./b/", "/a/b", true},
        {"/a//b", "/a/b", true},           {"C:/a", "C:/b", false},
        {"/a/b", "/a/bc", false},          {"/a", "C:/a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(FilePath(c.a) == FilePath(c.b), c.equal);
        // Asked both ways round, because equality has to be symmetric.
        EXPECT_EQ(FilePath(c.b) == FilePath(c.a), c.equal);
    }
    // Two null paths are equal, however they came about.
    EXPECT_EQ(FilePath(), FilePath("  "));
}

}  // namespace
