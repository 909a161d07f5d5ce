/*
 * Builds the ordered list of folders in which font files are looked for: candidates are gathered
 * from the installed-fonts list and the environment, then reduced to existing folders without
 * repeats. The order matters, since a search that stops at its first hit prefers the earlier
 * folder.
 */
#include "ui/graphics/FontsDirectory.h"

#include <string>

#include "QxBase/Util/SpecialFolders.h"
#include "platform/registry/MachineStore.h"

namespace Util {

std::vector<FilePath> FontsDirectory()
{
    // The folders of the installed-fonts list's files come first, so that its bare file names join
    // to the files it names.
    std::vector<String> candidates;
    for (const std::string& folder : Registry::LocalMachineFontFolders())
        if (!folder.empty() && folder[0] == '/')
            candidates.push_back(String(folder.c_str()));
    const String home = EnvironmentValue("HOME");
    const String dataHome = EnvironmentValue("XDG_DATA_HOME");
    // A relative value is ignored, and the home folder is used in its place.
    if (!dataHome.IsEmpty() && dataHome.StartsWith("/"))
        candidates.push_back(dataHome + "/fonts/");
    else if (!home.IsEmpty())
        candidates.push_back(home + "/.local/share/fonts/");
    if (!home.IsEmpty())
        candidates.push_back(home + "/.fonts/");
    String dataDirs = EnvironmentValue("XDG_DATA_DIRS");
    if (dataDirs.IsEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    std::vector<String> folders;
    dataDirs.Split(':', folders);
    // Empty and relative parts are dropped, so "/opt/share::data" adds only /opt/share/fonts/.
    for (const String& folder : folders)
        if (folder.StartsWith("/"))
            candidates.push_back(folder + "/fonts/");

    std::vector<FilePath> found;
    for (const String& candidate : candidates) {
        const FilePath folder = FilePath::FromDirectoryText(candidate);
        if (!folder.DirectoryExists())
            continue;
        // A folder reached twice keeps its first, higher place.
        bool seen = false;
        for (const FilePath& earlier : found)
            seen = seen || earlier == folder;
        if (!seen)
            found.push_back(folder);
    }
    // Added unchecked, so the list has an entry even where this folder does not exist.
    if (found.empty())
        found.push_back(FilePath::FromDirectoryText("/usr/share/fonts/"));
    return found;
}

}  // namespace Util
