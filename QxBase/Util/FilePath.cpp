/*
 * Keeps a path as text and works out its parts and forms by rewriting that text, accepting Windows
 * drives, network names and both slashes beside Linux paths. The constructors from plain text
 * resolve "~" and relative text at once through ExpandHome, while the Verbatim one keeps the text
 * as it stands. Text for the system goes through LexicallyNormal, then AsDirectory, and
 * NativeBytes finally drops the closing separator. Recursive Create is the exception and walks the
 * stored text itself. The forms are computed afresh on each call, so the stored text stays as it
 * was given or expanded.
 */
#include "QxBase/Util/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "QxBase/Util/DirectoryListing.h"
#include "QxBase/Util/File.h"
#include "platform/system/LastError.h"

namespace {

// A backslash separates too, although Linux allows it inside a file name; a name holding one is
// therefore taken apart into components.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string WithSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

void StripTrailingSeparators(std::string& text)
{
    while (!text.empty() && IsSeparator(text.back()))
        text.pop_back();
}

// Changes A to Z alone, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through unharmed.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

// Compared byte for byte, so only the backslash spelling counts: "//?/x" is read as a network path
// whose server is "?".
const std::string kLongPathPrefix = "\\\\?\\";

// A component that a following ".." must not climb out of: the empty one in front of a leading
// '/' (the Linux root) or a drive 'C:'. Climbing out would turn an absolute path into a relative one.
bool IsRootComponent(const std::vector<std::string>& kept)
{
    if (kept.size() != 1)
        return false;
    const std::string& first = kept.front();
    return first.empty() || (first.size() == 2 && first[1] == ':');
}

// The lexical normal form under Windows rules: a root name ('C:' or '\\server') and a root
// separator are recognised, runs of either slash count as one, "." goes, "x/.." pairs go, ".." right
// after the root goes. The long-path prefix "\\?\" is no component: it is kept as written so that
// the directory form can drop it.
std::string WindowsNormal(const std::string& text)
{
    if (text.empty())
        return text;
    if (text.compare(0, kLongPathPrefix.size(), kLongPathPrefix) == 0) {
        const std::string rest = text.substr(kLongPathPrefix.size());
        // The rest is normalised as a path of its own: "\\?\C:\a\..\b" becomes "\\?\C:/b".
        return rest.empty() ? text : kLongPathPrefix + WindowsNormal(rest);
    }

    size_t position = 0;
    std::string rootName;
    // The cast matters: isalpha is undefined for negative values, which a plain char holding a
    // non-ASCII byte can have. A drive without a separator stays relative to that drive, so "C:a"
    // does not become "C:/a".
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
        rootName = text.substr(0, 2);
        // Exactly two leading separators make a network name. "///a" fails the third test and is
        // treated as a path under the plain root, "/a".
        position = 2;
    } else if (text.size() >= 3 && IsSeparator(text[0]) && IsSeparator(text[1]) && !IsSeparator(text[2])) {
        position = 2;
        while (position < text.size() && !IsSeparator(text[position]))
            ++position;
        rootName = "//" + text.substr(2, position - 2);
    }
    bool rootSeparator = false;
    if (position < text.size() && IsSeparator(text[position])) {
        rootSeparator = true;
        while (position < text.size() && IsSeparator(text[position]))
            ++position;
    }

    std::vector<std::string> pieces;
    bool trailingSeparator = false;
    while (position < text.size()) {
        const size_t start = position;
        while (position < text.size() && !IsSeparator(text[position]))
            ++position;
        pieces.push_back(text.substr(start, position - start));
        // Overwritten for each piece, so after the loop it tells whether the last piece was
        // followed by a separator.
        trailingSeparator = position < text.size();
        while (position < text.size() && IsSeparator(text[position]))
            ++position;
    }

    std::vector<std::string> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        const std::string& piece = pieces[i];
        if (piece == ".") {
            // The separator in front of a final "." stays behind.
            if (last)
                trailingSeparator = true;
        } else if (piece == ".." && !kept.empty() && kept.back() != "..") {
            // The pair cancels: "/a/./b//../c/" drops ".", then b, and comes out as "/a/c/". When
            // ".." is the last piece, the separator before it remains, so "a/b/.." gives "a/".
            kept.pop_back();
            if (last)
                trailingSeparator = true;
        } else {
            kept.push_back(piece);
        }
    }
    if (rootSeparator) {
        // Only leading ".." pieces can be left at this point, since a later one would have
        // cancelled its neighbour. Under a root they lead nowhere, so "/../a" becomes "/a";
        // without a root they stay.
        const auto firstOther =
            std::find_if(kept.begin(), kept.end(), [](const std::string& piece) { return piece != ".."; });
        kept.erase(kept.begin(), firstOther);
    }
    if (!kept.empty() && kept.back() == "..")
        trailingSeparator = false;

    std::string result = rootName;
    if (rootSeparator)
        result += '/';
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result += kept[i];
    }
    // With nothing kept, the root separator is already in the result, and a second one would turn
    // "/" into "//".
    if (trailingSeparator && !kept.empty())
        result += '/';
    // A relative path that cancels out completely, such as "a/..", still has to name a folder,
    // hence ".".
    return result.empty() ? "." : result;
}

// 8.3 short names do not exist on this platform, so there is nothing to expand: only network paths
// come back in the lexical shape the system call would have left them in.
String LongFormOf(const String& text)
{
    std::string trimmed = text.Bytes();
    if (trimmed.compare(0, kLongPathPrefix.size(), kLongPathPrefix) == 0) {
        trimmed.erase(0, kLongPathPrefix.size());
    }
    std::replace(trimmed.begin(), trimmed.end(), '/', '\\');
    StripTrailingSeparators(trimmed);
    // Tested after the slashes are turned, so "//server/share/" comes back as "\\server\share".
    // Other text is returned untouched, including any long-path prefix removed from the working
    // copy above.
    if (trimmed.size() >= 2 && trimmed[0] == '\\' && trimmed[1] == '\\') {
        return String(std::move(trimmed));
    }
    return text;
}

String LexicallyNormalOf(const String& text)
{
    // Short names carry '~'; such a text is only expanded, never taken apart.
    if (text.Contains('~'))
        return LongFormOf(text);
    if (text.IsEmpty())
        return text;
    // Components never hold a separator and the root name is written with '/', so the result has
    // '/' separators throughout; only a long-path prefix keeps its backslashes.
    return String(WindowsNormal(text.Bytes()));
}

std::string DirectoryBytes(const String& text)
{
    return FilePath::AsDirectory(text).Bytes();
}

// Native form: the normal directory form without its trailing separator. Windows wants '\' here;
// Linux takes the '/' of the directory form as it is, and its root "/" keeps its one separator.
std::string NativeBytes(const FilePath& path)
{
    // AsDirectory answers "/" for empty text, so without this test an empty path would name the
    // root folder.
    if (path.IsEmpty())
        return std::string();
    std::string text = path.NativeDirectoryText().Bytes();
    // The directory form ends in one '/', so removing a single character is enough: "/a/b/" gives
    // "/a/b". The root has length 1 and is left alone.
    if (text.size() > 1)
        text.pop_back();
    return text;
}

// Wildcards as the system's directory search reads them: '*' any run, '?' one character, ASCII
// case ignored.
bool MatchesWildcards(const std::string& pattern, const std::string& name)
{
    size_t p = 0;
    size_t n = 0;
    // Position of the latest '*'. On a mismatch the match goes back to just after it and lets the
    // star swallow one more character. With "*.wav" and "a.w.wav", the try at the first dot fails
    // at the second one, and the star grows until the final ".wav" fits.
    std::optional<size_t> starAt;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starAt) {
            p = *starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // The name is used up; the stars left in the pattern may match nothing, but any other
    // character left means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Fills the output with bare names, not full paths, of either the folders or everything else.
// Previous contents are cleared first, so a failed listing leaves it empty.
void ListEntries(const FilePath& directory, std::vector<String>& output, const String& pattern, bool directories)
{
    output.clear();
    const std::string wildcards = pattern.IsEmpty() ? std::string("*") : pattern.Bytes();
    // Split at the first star: "Kick*.WAV" gives "kick" and ".wav". Without a star, substr takes
    // the whole pattern as the prefix and the suffix stays empty.
    const size_t star = wildcards.find('*');
    const std::string prefix = LowerAscii(wildcards.substr(0, star));
    const std::string suffix = star == std::string::npos ? std::string() : LowerAscii(wildcards.substr(star + 1));

    DIR* listing = opendir(directory.NativeText().CString());
    if (!listing) {
        // The result has no place for an error, so a caller can tell an unreadable folder from an
        // empty one only by the last error.
        Win::SetLastError(static_cast<uint32_t>(errno));
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == "..")
            continue;
        const bool isDirectory = Util::IsDirectoryEntry(listing, *entry);
        if (isDirectory != directories)
            continue;
        if (!MatchesWildcards(wildcards, name))
            continue;
        const std::string lowered = LowerAscii(name);
        if (lowered.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The length is tested first because the subtraction is unsigned and would wrap for a name
        // shorter than the suffix.
        if (lowered.size() < suffix.size() ||
            lowered.compare(lowered.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        output.emplace_back(std::string(name));
    }
    closedir(listing);
    // readdir promises no order. Sorting by bytes makes the result repeatable, with upper case
    // before lower case: "B" comes before "a".
    std::sort(output.begin(), output.end(), [](const String& a, const String& b) { return a.Bytes() < b.Bytes(); });
}

// Takes errno as a value, read by the caller right after mkdir, so that building the error cannot
// change it.
Util::FileError CreateFailed(const FilePath& path, int errnoValue)
{
    Win::SetLastError(static_cast<uint32_t>(errnoValue));
    return Util::FileError(4, "_wmkdir() failed", path, errnoValue);
}

}  // namespace

FilePath::FilePath(const String& text)
{
    // Text that Simplified() empties leaves the path empty. Other text is stored after ExpandHome,
    // which fixes a relative path to the current directory of this moment; a later change of
    // directory does not move it.
    if (!text.Simplified().IsEmpty()) {
        text_ = ExpandHome(text);
    }
}

FilePath::FilePath(const char* text) : FilePath(String(text))
{
}

// Bypasses ExpandHome, so relative text such as "." stays relative and "~" is not replaced.
FilePath::FilePath(Verbatim, String text)
{
    if (!text.IsEmpty())
        text_ = std::move(text);
}

FilePath FilePath::FromDirectoryText(const String& text)
{
    FilePath path(text);
    // The emptiness test has to come first, because back() on an empty string is undefined. Either
    // kind of slash counts as already closed, so "C:\x\" gets nothing added.
    if (!path.IsEmpty() && !IsSeparator(path.text_.Bytes().back())) {
        path.text_ += "/";
    }
    return path;
}

String FilePath::CurrentDirectory()
{
    char buffer[4096];
    // A working directory that does not fit the buffer makes getcwd fail as well and ends in the
    // same fallback to the root.
    if (!getcwd(buffer, sizeof buffer)) {
        return "/";
    }
    std::string text = buffer;
    // The root "/" already ends with its separator; doubling it would read as a network path.
    if (text.empty() || text.back() != '/')
        text += '/';
    return String(std::move(text));
}

String FilePath::ExpandHome(const String& text)
{
    // A lone "~" gets a separator so that the branch below handles it too. The choice yields a
    // temporary, which the reference keeps alive to the end of the function.
    const String& given = text == "~" ? String("~/") : text;
    // With HOME set to "/home/x", "~/Samples" becomes "/home/x/Samples"; without HOME it becomes
    // "/Samples". "~name" is not looked up as a user but taken as a relative name.
    if (given.Length() >= 2 && given.CharAt(0) == '~' && IsSeparator(given.CharAt(1))) {
        std::string prefix = "/";
        if (const char* home = std::getenv("HOME")) {
            prefix = home;
            // A home of "/" must not give "//", which reads as a network path.
            if (prefix.empty() || !IsSeparator(prefix.back()))
                prefix += '/';
        }
        return String(prefix + given.Bytes().substr(2));
    }
    if (IsRelative(given)) {
        return CurrentDirectory() + given;
    }
    return given;
}

bool FilePath::IsRelative(const String& text)
{
    const std::string& bytes = text.Bytes();
    // Empty text does not count as relative, so ExpandHome hands it back instead of turning it
    // into the current directory.
    if (bytes.empty())
        return false;
    // Any second character ':' is read as a drive, so "C:a" is not joined to the current
    // directory.
    if (bytes.size() > 1 && bytes[1] == ':')
        return false;
    if (bytes.size() > 2 && IsSeparator(bytes[0]) && IsSeparator(bytes[1]))
        return false;
    // A leading separator is the Linux root; Windows would have read it as relative to the drive.
    return !IsSeparator(bytes[0]);
}

// Brings any spelling to one form with '/' separators and a single closing one: "C:\a\\b\..\c"
// becomes "C:/a/c/". Components of "." are kept, so callers that want them gone normalise first.
// Empty text gives "/".
String FilePath::AsDirectory(const String& text)
{
    std::string result;
    bool null = text.IsEmpty();
    if (!null) {
        std::string bytes = text.Bytes();
        if (bytes.compare(0, kLongPathPrefix.size(), kLongPathPrefix) == 0) {
            bytes.erase(0, kLongPathPrefix.size());
            null = bytes.empty();
        }
        if (!null) {
            bytes = WithSlashes(std::move(bytes));
            // Handled apart because the loop below would strip such text to nothing and then call
            // back() on an empty string.
            if (bytes.find_first_not_of('/') == std::string::npos) {
                bytes = "/";
            } else {
                while (bytes.back() == '/')
                    bytes.pop_back();
            }

            const bool network = bytes.compare(0, 2, "//") == 0;
            std::string collapsed;
            for (size_t i = 0; i < bytes.size(); ++i) {
                const bool inNetworkPrefix = network && i < 2;
                // Skips each slash that another one follows, so the last of a run survives. The
                // first two of a network path are exempt: "//server//share" becomes
                // "//server/share".
                if (bytes[i] == '/' && i + 1 < bytes.size() && bytes[i + 1] == '/' && !inNetworkPrefix) {
                    continue;
                }
                collapsed += bytes[i];
            }

            std::vector<std::string> kept;
            size_t start = 0;
            while (true) {
                const size_t end = collapsed.find('/', start);
                // For the last component end is npos; the count is then huge and substr clamps it
                // to the end of the text.
                const std::string component = collapsed.substr(start, end - start);
                if (component == "..") {
                    // "/../a" splits into an empty component, ".." and "a"; the empty one stands
                    // for the root and must stay, giving "/a/". In "a/../../b" the first ".."
                    // cancels a and the second is kept, giving "../b/".
                    if (IsRootComponent(kept)) {
                        // Nothing above the root.
                    } else if (!kept.empty() && kept.back() != "..") {
                        kept.pop_back();
                    } else {
                        // A leading "..", or one after a kept "..": it has nothing to cancel.
                        kept.push_back(component);
                    }
                } else {
                    kept.push_back(component);
                }
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
            null = kept.empty();
            for (size_t i = 0; i < kept.size(); ++i) {
                if (i > 0)
                    result += '/';
                result += kept[i];
            }
        }
    }
    result += '/';
    // The root splits into two empty components, which join to "/" and become "//" with the
    // closing separator; this cuts them back to "/".
    while (result.size() >= 2 && result.compare(result.size() - 2, 2, "//") == 0) {
        result.pop_back();
    }
    return String(std::move(result));
}

String FilePath::LexicallyNormal() const
{
    return LexicallyNormalOf(text_);
}

String FilePath::LongForm() const
{
    return LongFormOf(text_);
}

String FilePath::NativeText() const
{
    return String(NativeBytes(*this));
}

// Normalising comes first because AsDirectory leaves "." in place. Text with '~' passes
// LexicallyNormal without being taken apart, so there AsDirectory alone resolves "..".
String FilePath::NativeDirectoryText() const
{
    return AsDirectory(LexicallyNormal());
}

String FilePath::CleanText() const
{
    return String(NativeBytes(*this));
}

// Works on the text without resolving "..": the parent of "/a/.." is "/a". Results are built as
// Verbatim because the plain constructor would turn "." into the full current directory.
FilePath FilePath::Parent() const
{
    std::string text = text_.Bytes();
    StripTrailingSeparators(text);
    // Nothing left ('', '/', '///'): no component to go up from.
    if (text.empty())
        return FilePath(Verbatim{}, ".");
    const size_t separator = text.find_last_of("/\\");
    if (separator == std::string::npos) {
        if (text.size() >= 2 && text[1] == ':')
            return FilePath(Verbatim{}, String(text.substr(0, 2) + "/"));
        return FilePath(Verbatim{}, ".");
    }
    // The separator is the root itself and has to stay: "/a" gives "/", not empty text. The next
    // test does the same for a drive, where "C:\a" gives "C:\".
    if (separator == 0)
        return FilePath(Verbatim{}, "/");
    if (separator == 2 && text[1] == ':')
        return FilePath(Verbatim{}, String(text.substr(0, 3)));
    return FilePath(Verbatim{}, String(text.substr(0, separator)));
}

String FilePath::FileName() const
{
    if (text_.IsEmpty())
        return text_;
    std::string text = text_.Bytes();
    StripTrailingSeparators(text);
    const size_t separator = text.find_last_of("/\\");
    if (separator != std::string::npos)
        return String(text.substr(separator + 1));
    // Without a separator a drive is no part of the name: "C:a.wav" gives "a.wav", and "C:" alone
    // gives an empty name.
    if (text.size() >= 2 && text[1] == ':') {
        return text.size() == 2 ? String() : String(text.substr(2));
    }
    return String(std::move(text));
}

String FilePath::Extension() const
{
    const String fileName = FileName();
    const std::string& name = fileName.Bytes();
    // The last dot decides, here and in BaseName: "a.tar.gz" splits into "a.tar" and "gz", while
    // ".cfg" has an empty base name and the extension "cfg".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return String("");
    if (dot + 1 == name.size())
        return String();
    return String(name.substr(dot + 1));
}

String FilePath::BaseName() const
{
    const String name = FileName();
    const size_t dot = name.Bytes().rfind('.');
    if (dot == std::string::npos)
        return name;
    return String(name.Bytes().substr(0, dot));
}

bool FilePath::IsRoot() const
{
    // An empty path counts as a root, so a caller that must tell the two apart tests IsEmpty
    // first, as DisplayName does.
    if (IsEmpty())
        return true;
    const std::string form = DirectoryBytes(text_);
    // Three characters is a drive root 'C:/'; "/x/" is a folder under the Linux root, not a root.
    return form == "/" || (form.size() == 3 && form[0] != '/') || (form.size() == 4 && form.compare(0, 2, "//") == 0);
}

String FilePath::DisplayName() const
{
    if (IsEmpty())
        return String();
    // FileName finds no component in "/" or "C:/", so a root is shown by its own text.
    if (IsRoot())
        return IsRelative(text_) ? String() : text_;
    return FileName();
}

// Compares text only and reads nothing from disk; case and a closing separator make no difference.
// The directory forms are tried first, and the fuller normal form only when they differ: "/A/./b"
// and "/a/b/" match in the second step.
bool FilePath::operator==(const FilePath& other) const
{
    const String mine = AsDirectory(text_).ToLower();
    const String theirs = AsDirectory(other.text_).ToLower();
    if (mine.Bytes() == theirs.Bytes())
        return true;
    const String myNormal = AsDirectory(LexicallyNormalOf(mine)).ToLower();
    const String theirNormal = AsDirectory(LexicallyNormalOf(theirs)).ToLower();
    return myNormal.Bytes() == theirNormal.Bytes();
}

bool FilePath::DirectoryExists() const
{
    if (IsEmpty())
        return false;
    std::string text = NativeDirectoryText().Bytes();
    StripTrailingSeparators(text);
    // Stripping removes the root's only separator, so it is put back here; a bare drive gets one
    // below.
    if (text.empty()) {
        text = "/";
    } else if (text.back() == ':') {
        text += '/';
    }
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder, while a link whose
    // target is gone does not.
    return access(text.c_str(), F_OK) == 0 && stat(text.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Util::Result<bool, Util::FileError> FilePath::Create(bool recursive) const
{
    const FilePath errorPath(Verbatim{}, NativeDirectoryText());
    // Makes the last level only; a missing parent is an error. True means the folder was made now,
    // false that the name was already taken.
    if (!recursive) {
        if (mkdir(errorPath.text_.CString(), 0777) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        return CreateFailed(errorPath, errno);
    }

    // Taken as given, not normalised: every level that ends at a separator is made, a trailing
    // file name is not.
    const std::string text = WithSlashes(text_.Bytes());
    size_t start = 0;
    if (text.compare(0, 2, "//") == 0) {
        const size_t afterServer = text.find('/', 2);
        // Server and share cannot be made with mkdir, so the walk starts behind them: for
        // "//server/share/x/" the first level tried is "//server/share/x".
        const size_t afterShare =
            afterServer == std::string::npos ? std::string::npos : text.find('/', afterServer + 1);
        if (afterShare == std::string::npos) {
            return Util::FileError(4, "Create(true) failed.  Input looks like a malformed UNC path", errorPath);
        }
        start = afterShare + 1;
    } else {
        const size_t first = text.find('/');
        if (first == std::string::npos) {
            return Util::FileError(4, "path parsing failed", errorPath);
        }
        // Skips the root or the drive: the walk starts at 1 for "/a/b/" and at 3 for "C:/x/".
        start = first + 1;
    }

    bool created = true;
    for (size_t separator = text.find('/', start); separator != std::string::npos;
         separator = text.find('/', separator + 1)) {
        // "/a/b/c.wav" tries "/a" and then "/a/b". Parents have to come first, because mkdir makes
        // a single level.
        const std::string level = text.substr(0, separator);
        if (mkdir(level.c_str(), 0777) == 0) {
            created = true;
        } else if (errno == EEXIST) {
            // Existing levels are expected along the way. Each level overwrites the flag, so the
            // answer speaks for the deepest one tried.
            created = false;
        } else {
            // Stops at the first level that fails; levels made before it stay on disk, and the
            // error names the whole path, not the failing level.
            return CreateFailed(errorPath, errno);
        }
    }
    return created;
}

void FilePath::ListFiles(const FilePath& directory, std::vector<String>& output, const String& pattern)
{
    ListEntries(directory, output, pattern, false);
}

void FilePath::ListDirectories(const FilePath& directory, std::vector<String>& output, const String& pattern)
{
    ListEntries(directory, output, pattern, true);
}
