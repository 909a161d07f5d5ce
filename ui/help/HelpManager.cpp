/*
 * Maps help topics to pages and opens them through file URLs, with a warning box when that fails.
 * The constructor fills the table; OpenHelp looks up the page, then builds a URL and, beside it, a
 * plain path to probe. The probe only decides which text the warning shows.
 */
#include "ui/help/HelpManager.h"

#include <string>

#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/Shell.h"
#include "QxBase/Util/SpecialFolders.h"
#include "ui/core/MessageBox.h"

namespace Help {
namespace {

struct TopicPage {
    int32_t topic;
    const char* page;
};

// In insertion order: a later row for a topic already present replaces its page. Topics 9, 10
// and 12 to 29 belong to the family's other modules and its application; this product never
// opens them, but the table keeps their places.
constexpr TopicPage kTopicTable[] = {
    {0, "index.html"},
    {1, "index.html"},
    {2, "options/index.html"},
    {3, "options/index.html"},
    {4, "options/index.html"},
    {5, "options/index.html"},
    {6, "options/index.html"},
    {7, "options/index.html"},
    {8, "presets/index.html"},
    {9, "equalizer/index.html"},
    {10, "dynamics/index.html"},
    {11, "imager/index.html"},
    {12, "exciter/index.html"},
    {13, "reverb/index.html"},
    {14, "maximizer/index.html"},
    {15, "limiter/index.html"},
    {16, "compressor/index.html"},
    {17, "gate/index.html"},
    {18, "deesser/index.html"},
    {19, "transient/index.html"},
    {20, "declipper/index.html"},
    {21, "denoiser/index.html"},
    {22, "declicker/index.html"},
    {23, "dehummer/index.html"},
    {24, "spectral/index.html"},
    {25, "dialogue/index.html"},
    {26, "ambience/index.html"},
    {27, "balance/index.html"},
    {28, "meters/index.html"},
    {29, "application/index.html"},
};

// The slash counts as unreserved so that a path keeps its separators.
bool Unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

HelpManager::HelpManager(const std::optional<String>& configuredHelpDocPath)
    : Object(String("HelpManager")),
      helpDocPath(configuredHelpDocPath ? *configuredHelpDocPath : String(kDefaultHelpDocPath))
{
    for (const TopicPage& row : kTopicTable)
        helpPages[row.topic] = String(row.page);
}

HelpManager::~HelpManager() = default;

String HelpManager::PageOf(uint32_t topic) const
{
    // An unknown topic gives an empty page, so the URL then ends at the help location itself.
    const auto found = helpPages.find(static_cast<int32_t>(topic));
    return found != helpPages.end() ? found->second : String("");
}

std::optional<String> HelpManager::FileURLFromPath(const String& path)
{
    // Only absolute paths can follow the file scheme here, so a relative or empty one gives no
    // URL.
    if (path.IsEmpty() || !path.StartsWith("/"))
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char byte : std::string(path.CString(), path.Length())) {
        // As a signed char, a byte above 0x7F could become a negative index into kHex. Escaping
        // goes byte by byte: a space (0x20) becomes %20.
        const auto c = static_cast<unsigned char>(byte);
        if (Unreserved(c)) {
            url += byte;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return String(url.c_str());
}

void HelpManager::OpenHelp(uint32_t topic)
{
    const String page = PageOf(topic);
    // The maker's folder, without a trailing separator: the check below concerns the folder.
    const FilePath documents = Util::DocumentsDirectory();
    String probe = documents.IsEmpty() ? String("") : documents.NativeText() + "/" + kMakerFolder;
    String url = FileURLFromPath(probe).value_or(String("")) + "/";
    // Neither this part nor the page is escaped, and no separator is put between them.
    if (!helpDocPath.IsEmpty())
        url += helpDocPath;
    url += page;

    // The override replaces both values, and the probe then names the page's file instead of the
    // folder.
    if (helpFolderOverride) {
        probe = *helpFolderOverride + "/" + page;
        url = FileURLFromPath(probe).value_or(String(""));
    }

    if (Util::OpenURL(url))
        return;
    // Reached only when opening failed: if the probed path exists the browser is blamed, otherwise
    // the files are reported missing. An empty probe counts as missing.
    const bool present = !probe.IsEmpty() && Util::File(FilePath(probe)).Exists();
    UI::ShowMessageBox(nullptr, String(kCaption), String(present ? kBrowserFailedText : kFilesMissingText),
                       UI::kApplicationModal, UI::kIconWarning);
}

}  // namespace Help
