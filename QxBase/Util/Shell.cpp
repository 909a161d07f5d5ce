#include "QxBase/Util/Shell.h"

#include <string>

#include "QxBase/Util/File.h"
#include "platform/system/Shell.h"

namespace Util {
namespace {

std::string Bytes(const String& text)
{
    return std::string(text.CString(), text.Length());
}

String AnchorText(std::optional<uint32_t> contextId, uint32_t rowCount, const HelpAnchor* rows)
{
    if (!contextId || rows == nullptr)
        return String();
    for (uint32_t i = 0; i < rowCount; ++i)
        if (rows[i].contextId == *contextId)
            return String(rows[i].text);
    return String();
}

// The page as a file URL. Only blanks are escaped, so that an appended anchor or query part
// keeps its meaning.
bool OpenHtmlPage(const String& nativeText, const String& anchor)
{
    String page = nativeText;
    if (!anchor.IsEmpty())
        page += anchor;
    const String text = FilePath(page).NativeText();
    if (text.IsEmpty())
        return false;
    return OpenURL(("file://" + text).Replace(" ", "%20"));
}

}  // namespace

bool OpenURL(const String& url)
{
    // A file URL and any other go the same way: the desktop's opener finds the program associated
    // with the file itself and hands it the whole URL, anchor included.
    if (url.IsEmpty())
        return false;
    return Win::ShellOpen(Bytes(url));
}

bool OpenHelpFile(const FilePath& path, std::optional<uint32_t> contextId, uint32_t rowCount, const HelpAnchor* rows)
{
    const String nativeText = path.NativeText();
    if (nativeText.IsEmpty())
        return false;
    const String lower = nativeText.ToLower();
    if (lower.EndsWith(".html") || lower.EndsWith(".htm"))
        return OpenHtmlPage(nativeText, AnchorText(contextId, rowCount, rows));
    if (lower.EndsWith(".pdf"))
        return OpenURL(nativeText);

    // Compiled help has no viewer here; its pages are published beside it as one HTML document.
    const String extension = path.Extension();
    const uint32_t stem =
        nativeText.Length() - (extension.IsNull() || extension.IsEmpty() ? 0 : extension.Length() + 1);
    const String page = nativeText.Left(stem) + ".html";
    if (!File(FilePath(page)).Exists())
        return false;
    return OpenHtmlPage(page, AnchorText(contextId, rowCount, rows));
}

}  // namespace Util
