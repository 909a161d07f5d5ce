#include "ui/graphics/FreeTypeFont.h"

#include <string>
#include <vector>

#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/SpecialFolders.h"
#include "platform/registry/MachineStore.h"

namespace UI {
namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Whether the name, upper-cased, starts with the texts one after the other.
bool StartsWith(const std::string& upperName, const std::string& target, const char* then = "")
{
    return upperName.compare(0, target.size(), target) == 0 &&
           upperName.compare(target.size(), std::char_traits<char>::length(then), then) == 0;
}

// A kString's UTF-16 units up to the first NUL, or the end of the bytes.
String DecodeText(const std::vector<uint8_t>& bytes)
{
    std::vector<char16_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == u'\0')
            break;
        units.push_back(unit);
    }
    units.push_back(u'\0');
    return String::FromWide(units.data());
}

// The first Fonts folder in which the file name names an existing file.
String InFontsFolder(const String& fileName)
{
    for (const FilePath& folder : Util::FontsDirectory()) {
        const String path = folder.NativeDirectoryText() + fileName;
        if (Util::File(FilePath(path)).Exists())
            return path;
    }
    return String();
}

}  // namespace

String FindInstalledFont(const String& family, bool bold, bool italic)
{
    const std::shared_ptr<Registry::Store> machine = Registry::LocalMachine();
    const std::vector<std::string> names = machine->ValueNames(Registry::kInstalledFontsKey);
    if (names.empty())
        return String();
    const std::string target = Upper(family.Bytes()) + (bold ? " BOLD" : "") + (italic ? " ITALIC" : "");
    const bool styled = bold || italic;
    auto plainFamily = [&](const std::string& name) {
        return !StartsWith(name, target, " BOLD") && !StartsWith(name, target, " ITALIC");
    };

    const std::string* chosen = nullptr;
    for (const std::string& name : names) {
        const std::string upper = Upper(name);
        if (!StartsWith(upper, target))
            continue;
        if (styled || (plainFamily(upper) &&
                       (StartsWith(upper, target, " (TRUETYPE)") || StartsWith(upper, target, " (OPENTYPE)")))) {
            chosen = &name;
            break;
        }
    }
    for (std::size_t i = 0; chosen == nullptr && i < names.size(); ++i) {
        const std::string upper = Upper(names[i]);
        if (StartsWith(upper, target) && (styled || plainFamily(upper)))
            chosen = &names[i];
    }
    if (chosen == nullptr)
        return String();
    const std::optional<Registry::Data> value = machine->ReadValue(Registry::kInstalledFontsKey, *chosen);
    if (!value || value->type != Registry::kString)
        return String();
    const String fileName = DecodeText(value->bytes);
    if (fileName.IsEmpty())
        return String();
    const String path = InFontsFolder(fileName);
    return path.IsEmpty() ? String() : path;
}

String FreeTypeFont::FindFontFile(const String& family, bool bold, bool italic)
{
    static const char* const suffixes[] = {"", "bd", "i", "bi"};
    return InFontsFolder(family + suffixes[(bold ? 1 : 0) + (italic ? 2 : 0)] + ".ttf");
}

}  // namespace UI
