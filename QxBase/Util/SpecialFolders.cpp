#include "QxBase/Util/SpecialFolders.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/ProgramOutput.h"

namespace Util {
namespace {

// What xdg-user-dir names for the Documents folder, when it names one.
std::optional<String> XdgDocuments()
{
    const std::optional<std::string> output = Win::ReadProgramOutput("xdg-user-dir", {"DOCUMENTS"}, 4096);
    if (!output)
        return std::nullopt;
    std::string line = output->substr(0, output->find('\n'));
    if (line.empty() || line[0] != '/')
        return std::nullopt;
    return String(std::move(line));
}

}  // namespace

String EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? String(value) : String();
}

FilePath DocumentsDirectory()
{
    const String home = EnvironmentValue("HOME");
    if (const std::optional<String> named = XdgDocuments()) {
        const FilePath folder = FilePath::FromDirectoryText(*named);
        // Without a setting the program answers the home folder itself, which is not a Documents
        // folder.
        const bool isHome = !home.IsEmpty() && folder == FilePath::FromDirectoryText(home);
        if (!isHome && folder.DirectoryExists())
            return folder;
    }
    if (home.IsEmpty())
        return FilePath();
    const FilePath documents = FilePath::FromDirectoryText(home + "/Documents/");
    return documents.DirectoryExists() ? documents : FilePath();
}

}  // namespace Util
