/*
 * Works out paths and the language code afresh on every call from the settings, the product
 * definition and the platform's folders, and caches none of them. The language code goes into the
 * help document's path, and opening the help starts from that path. The reinstantiate list is
 * apart from this: it depends on nothing but the folder it is given.
 */
#include "plugin/UserFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/Shell.h"
#include "platform/win/Folders.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "plugin/PluginDefinition.h"
#include "ui/core/ModalLoop.h"

namespace {

// A special folder as the settings and the canvas take folders: '/' separators, the fallback
// when the platform cannot name it.
String SpecialFolder(int csidl, const char* fallback)
{
    const std::optional<std::string> path = Win::FolderPath(csidl);
    return String(std::string(path ? *path : fallback)).Replace('\\', '/');
}

}  // namespace

// Both arguments are kept by reference, so they must outlive this object.
UserFiles::UserFiles(const PluginDefinition& product, const Util::ConfigFile& settings)
    : product_(product), settings_(settings)
{
}

String UserFiles::GetLanguageCode() const
{
    // A code this product does not know reads as English.
    return Language::LanguageCode(Language::LanguageFromCode(settings_.GetString("Lang", "en")));
}

FilePath UserFiles::GetUserDataFolder() const
{
    const FilePath folder =
        FilePath::FromDirectoryText(String("%1/%2/%3")
                                        .Arg(SpecialFolder(Win::kCsidlAppData, "C:/Documents and Settings"))
                                        .Arg(product_.GetCompanyName())
                                        .Arg(product_.GetProductCode()));
    // A folder that cannot be made shows when something is written into it.
    static_cast<void>(folder.Create(true));
    // The path comes back whether or not the folder could be made, so a caller cannot take its
    // existence for granted.
    return folder;
}

FilePath UserFiles::GetHelpFilePath() const
{
    // An override is taken as it stands: neither the language nor the install folder is applied to
    // it.
    const String override = product_.GetHelpPathOverride();
    if (!override.IsEmpty())
        return FilePath(override);
    // With the code "de", "Help/%LANGUAGE/index.html" becomes "Help/de/index.html"; a name without
    // the marker stays as it is.
    const String name = product_.GetHelpPath().Replace(String("%LANGUAGE"), GetLanguageCode());
    // Without this return the bare install folder would pass for a help document.
    if (name.IsEmpty())
        return FilePath();
    const String installed = String("%1/%2/%3")
                                 .Arg(SpecialFolder(Win::kCsidlProgramFiles, "C:/Program Files"))
                                 .Arg(product_.GetCompanyName())
                                 .Arg(product_.GetProductCode());
    const String folder = settings_.GetString("InstallPath", installed);
    // The name is appended without a separator, so the folder has to end in one; AsDirectory sees
    // to that.
    return FilePath(FilePath::AsDirectory(folder) + name);
}

bool UserFiles::OpenHelpFile(Win::HWND owner) const
{
    const FilePath path = GetHelpFilePath();
    std::error_code error;
    // The error_code overload answers false instead of throwing, so a path that cannot be examined
    // counts as missing, as does a directory of that name.
    if (path.IsEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(path.NativeText().Bytes()), error)) {
        // The product's name goes in first: a path may hold "%2" itself (an escaped space is "%20").
        const String text = String(kHelpNotFoundText)
                                .Replace(String("%2"), product_.GetProductName())
                                .Replace(String("%1"), path.Text());
        const String title(kHelpNotFoundTitle);
        const std::u16string wideText = Win::Utf16FromUtf8(text.Bytes());
        const std::u16string wideTitle = Win::Utf16FromUtf8(title.Bytes());
        // Named so that it lives until the message box has closed; an unnamed temporary would end
        // before the box opens.
        const UI::ModalLoopScope loop;
        Win::MessageBoxW(owner, wideText.c_str(), wideTitle.c_str(), 0);
        return false;
    }
    return Util::OpenHelpFile(path, std::nullopt, 0, nullptr);
}

std::vector<FilePath> UserFiles::ReadReinstantiateList(const String& folder)
{
    const String base = FilePath::AsDirectory(folder);
    std::ifstream list(std::filesystem::path((base + String(kReinstantiateList)).Bytes()), std::ios::binary);
    std::vector<FilePath> files;
    if (!list)
        return files;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < bytes.size()) {
        // For "a\r\nb" the first end is 1, giving "a"; the next search starts at the LF and gives
        // an empty line, which is skipped; the last finds no end and takes "b". Spaces are not
        // trimmed.
        const size_t end = bytes.find_first_of("\r\n", start);
        const std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            files.emplace_back(base + String(line.c_str()));
        // The last line may lack a line end; without this break, npos + 1 would wrap to 0 and the
        // loop would start over.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return files;
}
