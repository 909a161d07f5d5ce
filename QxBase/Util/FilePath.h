#pragma once

#include <vector>

#include "QxBase/Util/Result.h"
#include "QxBase/Util/String.h"

namespace Util {
class File;
class FileError;
}  // namespace Util

// A file-system path: a nullable text kept the way it was given (either slash, with or without a
// trailing separator) and turned into the directory, native, clean or display form only on
// request. Construction resolves relative texts: a leading "~" becomes the home folder, any other
// relative text is prefixed with the working directory.
//
// This system runs on Linux in place of Windows. The lexical rules stay those of Windows paths
// (both slashes separate, drive texts such as 'C:\x' and network texts such as '\\srv\share' keep
// their meaning, comparisons ignore ASCII case). What changes at the boundary to the operating
// system: a text that starts with a single separator is absolute (the Linux root stands where a
// drive would) and is never prefixed with the working directory; the native form keeps '/' where
// Windows would want '\' (and the root stays "/"); the home folder is $HOME and the working
// directory comes from getcwd. 8.3 short names do not exist here, so the long form of a path is
// its text as it is.
//
// Paths are values; no operation keeps state. [any-thread] for everything here, except that the
// constructor reads the process-wide working directory and $HOME at that moment.
class FilePath {
public:
    // The null path.
    FilePath() = default;
    // A blank text (nothing left once simplified) gives the null path; otherwise ExpandHome(text).
    explicit FilePath(const String& text);
    explicit FilePath(const char* text);

    // As the constructor, then a '/' is appended unless the text ends with a separator already, so
    // that folder settings carry their trailing separator.
    static FilePath FromDirectoryText(const String& text);
    // The working directory followed by one '/'; "/" when it cannot be read.
    static String CurrentDirectory();

    // "~" or a "~/" prefix becomes the home folder; another relative text is prefixed with the
    // working directory; anything else is returned unchanged.
    static String ExpandHome(const String& text);
    static bool IsRelative(const String& text);
    // Separators '/', no "\\?\" prefix, runs collapsed (a leading "//" excepted), ".." resolved,
    // exactly one trailing '/'. An empty text gives "/".
    static String AsDirectory(const String& text);

    const String& Text() const { return text_; }
    // True for the null path and for an empty text.
    bool IsEmpty() const { return text_.IsEmpty(); }

    // "." and ".." resolved under Windows path rules, '/' separators, a trailing separator kept.
    String LexicallyNormal() const;
    String LongForm() const;
    // The text handed to file-system calls: the normal directory form without its trailing '/'.
    String NativeText() const;
    // The normal directory form, the trailing '/' kept; what directory creation is given.
    String NativeDirectoryText() const;
    // The normal directory form without its trailing '/', for display.
    String CleanText() const;

    // The path one level up, made from the text without home expansion.
    FilePath Parent() const;
    // The last component; trailing separators do not count.
    String FileName() const;
    // After the file name's last '.'; null when that '.' ends the name, empty when there is none.
    String Extension() const;
    // The file name up to its last '.'.
    String BaseName() const;
    // The empty path, a drive root 'C:/', a '//x/' root or the Linux root "/".
    bool IsRoot() const;
    // Null for the empty path and for a relative root; a root's own text; otherwise the file name.
    String DisplayName() const;

    // Directory forms compared without ASCII case, then their lexically normal forms.
    bool operator==(const FilePath& other) const;

    // Directory operations; their errors are Util::File::Error, declared in File.h (which this
    // header includes at its end so that the results are complete for every caller).
    bool DirectoryExists() const;
    // True when the (last) directory was created, false when it existed already. Recursive creation
    // takes the text as given and creates every level that ends at a separator.
    Util::Result<bool, Util::FileError> Create(bool recursive) const;
    // The names of the directory's files (or sub-directories) that match the pattern ('*' and '?',
    // ASCII case ignored) and start with the text before its first '*' and end with the text after
    // it; sorted byte-wise, case-sensitive. An unreadable directory gives no names.
    static void ListFiles(const FilePath& directory, std::vector<String>& output, const String& pattern = "*");
    static void ListDirectories(const FilePath& directory, std::vector<String>& output, const String& pattern = "*");

private:
    friend class Util::File;

    struct Verbatim {};
    // The text exactly as given: no home expansion, no working directory.
    FilePath(Verbatim, String text);

    String text_;
};

#include "QxBase/Util/File.h"
