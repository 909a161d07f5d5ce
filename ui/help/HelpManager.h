#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Object.h"

namespace Help {

// Opens the product's HTML help, installed under the maker's folder in the user's Documents
// folder, in the user's browser. A failure never reaches the caller: it ends in a warning box that
// tells a missing installation apart from a browser that would not start. One per plug-in
// instance, shared by the instance context. UI thread only.
class HelpManager : public Object {
public:
    static constexpr const char* kMakerFolder = "Tavrion";
    // Already URL-encoded: it is appended to a file URL as it stands.
    static constexpr const char* kDefaultHelpDocPath = "Pellux%209/HTML%20Help/en/";
    static constexpr const char* kCaption = "Unable to Launch Help";
    // The two blanks after the first sentence are the product's own text.
    static constexpr const char* kBrowserFailedText =
        "An error occurred while trying to launch your web browser to view the help documentation.  "
        "Please contact Tavrion support for assistance.";
    static constexpr const char* kFilesMissingText =
        "Pellux Help Documentation could not be loaded because the necessary files are not located in the "
        "expected directory. Please re-install Pellux to restore the help files.";

    // [ui-thread] A configured folder replaces the default help folder below the maker's folder.
    explicit HelpManager(const std::optional<String>& configuredHelpDocPath = std::nullopt);
    ~HelpManager() override;

    // [ui-thread] Opens the topic's page; a topic without a page opens the help folder itself.
    void OpenHelp(uint32_t topic);

    // [ui-thread] A folder on disk ("HelpDocPath") that replaces the whole default location.
    void SetHelpFolderOverride(std::optional<String> folder) { helpFolderOverride = std::move(folder); }
    const std::optional<String>& GetHelpFolderOverride() const { return helpFolderOverride; }
    const String& GetHelpDocPath() const { return helpDocPath; }
    // The page of a topic relative to the help folder; empty for a topic without one.
    String PageOf(uint32_t topic) const;

    // [any-thread] The file URL of an absolute path, every byte outside the unreserved characters
    // and '/' percent-encoded; none for an empty or relative path.
    static std::optional<String> FileURLFromPath(const String& path);

private:
    std::map<int32_t, String> helpPages;
    String helpDocPath;
    std::optional<String> helpFolderOverride;
};

}  // namespace Help
