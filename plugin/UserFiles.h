#pragma once

#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "platform/win/Window.h"

class PluginDefinition;

namespace Util {
class ConfigFile;
}

// Where the product's files are for this user, as the instance's settings and the product's
// definition place them: the interface language, the product's folder in the user's application
// data, the installed help document, and the developer's list of files whose change makes the
// instance anew.
class UserFiles {
public:
    static constexpr const char* kHelpNotFoundTitle = "Help Not Found";
    static constexpr const char* kHelpNotFoundText =
        "The help file (%1) was not found. Please reinstall %2 in order to access its help file.";
    static constexpr const char* kReinstantiateList = "reinstantiate.txt";

    UserFiles(const PluginDefinition& product, const Util::ConfigFile& settings);

    // [ui-thread] The user's interface language from the settings ("Lang"); "en" for none or one
    // this product does not know.
    String GetLanguageCode() const;
    // [ui-thread] The product's folder in the user's application data, made when it is missing.
    FilePath GetUserDataFolder() const;
    // [ui-thread] Where the help document of the user's language is installed; the null path when
    // the product has none.
    FilePath GetHelpFilePath() const;
    // [ui-thread] The help document, or "Help Not Found" over `owner` (the desktop for null) when
    // it is missing: false then.
    bool OpenHelpFile(Win::HWND owner) const;

    // The files that "reinstantiate.txt" in the folder names, one a line relative to the folder
    // (lines end at CR or LF, empty ones name nothing); none without that file.
    static std::vector<FilePath> ReadReinstantiateList(const String& folder);

private:
    const PluginDefinition& product_;
    const Util::ConfigFile& settings_;
};
