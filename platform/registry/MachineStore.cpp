#include "platform/registry/MachineStore.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Registry {
namespace {

// A kString value: UTF-16 little-endian units with their terminating NUL unit. Bytes that are not
// well-formed UTF-8 stand for themselves, as Latin-1 would.
Data StringData(const std::string& text)
{
    Data data{kString, {}};
    auto unit = [&](uint32_t u) {
        data.bytes.push_back(static_cast<uint8_t>(u & 0xff));
        data.bytes.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const int extra = lead >= 0xf0 && lead < 0xf5 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 && lead < 0xe0 ? 1 : 0;
        uint32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
        bool formed = lead < 0x80 || extra > 0;
        for (int k = 1; formed && k <= extra; ++k) {
            const auto next = i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0;
            formed = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        if (!formed) {
            unit(lead);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xd800 + (code >> 10));
            unit(0xdc00 + (code & 0x3ff));
        } else {
            unit(code);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    unit(0);
    return data;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Text(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

int Integer(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool HasFamily(FcPattern* pattern, const std::string& family)
{
    const std::string wanted = AsciiUpper(family);
    for (int i = 0;; ++i) {
        const std::string name = Text(pattern, FC_FAMILY, i);
        if (name.empty())
            return false;
        if (AsciiUpper(name) == wanted)
            return true;
    }
}

bool IsBold(int weight)
{
    return weight >= FC_WEIGHT_DEMIBOLD;
}

// fontconfig's configuration makes up a missing bold or italic from the regular face, marking the
// match with emboldening or a slanting matrix (and the asked-for weight or slant).
bool IsSynthesised(FcPattern* match)
{
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    return (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) ||
           (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr &&
            (matrix->xy != 0 || matrix->yx != 0));
}

// Only the four styles the list names: a light, medium or black face would take a plain or bold
// name that belongs to another file.
bool IsListedWeight(int weight)
{
    return (weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_REGULAR) || weight == FC_WEIGHT_BOLD;
}

InstalledFace FaceOf(FcPattern* pattern, const std::string& family)
{
    InstalledFace face;
    face.family = family;
    face.bold = IsBold(Integer(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
    face.italic = Integer(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    face.openType = Text(pattern, FC_FONTFORMAT) == "CFF";
    face.path = Text(pattern, FC_FILE);
    return face;
}

void AddAliasFaces(FcConfig* config, std::vector<InstalledFace>& faces)
{
    for (const FamilyAlias& alias : FamilyAliases()) {
        for (int style = 0; style < 4; ++style) {
            const bool bold = (style & 1) != 0;
            const bool italic = (style & 2) != 0;
            FcPattern* wanted = FcPatternCreate();
            FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias.freeFamily));
            FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(wanted, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute(config, wanted, FcMatchPattern);
            FcDefaultSubstitute(wanted);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, wanted, &result);
            FcPatternDestroy(wanted);
            if (match == nullptr)
                continue;
            // fontconfig answers some face for any request; only the family's own face of the
            // asked style is listed.
            InstalledFace face = FaceOf(match, alias.windowsFamily);
            if (HasFamily(match, alias.freeFamily) && !IsSynthesised(match) && face.bold == bold &&
                face.italic == italic && !face.path.empty())
                faces.push_back(std::move(face));
            FcPatternDestroy(match);
        }
    }
}

void AddOwnFaces(FcConfig* config, std::vector<InstalledFace>& faces)
{
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (set == nullptr)
        return;
    std::vector<InstalledFace> own;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* pattern = set->fonts[i];
        // A value names a file, not a face inside it: later faces of a collection are not listed.
        if (Integer(pattern, FC_INDEX, 0) != 0 || Integer(pattern, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL ||
            !IsListedWeight(Integer(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)))
            continue;
        const std::string family = Text(pattern, FC_FAMILY);
        InstalledFace face = FaceOf(pattern, family);
        if (!family.empty() && !face.path.empty())
            own.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
    // fontconfig lists in no stated order; by path the list is the same on every run.
    std::stable_sort(own.begin(), own.end(),
                     [](const InstalledFace& a, const InstalledFace& b) { return a.path < b.path; });
    faces.insert(faces.end(), own.begin(), own.end());
}

struct MachineSlot {
    std::mutex mutex;
    std::shared_ptr<Store> store;
    std::vector<std::string> folders;
};

MachineSlot& Slot()
{
    static MachineSlot slot;
    return slot;
}

// Called with the slot's lock held.
void MakeDefaultLocked(MachineSlot& slot)
{
    if (slot.store)
        return;
    InstalledFonts fonts = MakeInstalledFonts(QueryInstalledFaces());
    slot.store = std::make_shared<ReadOnlyStore>(std::move(fonts.tree));
    slot.folders = std::move(fonts.folders);
}

}  // namespace

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::optional<Data> ReadOnlyStore::ReadValue(const std::string& key, const std::string& name)
{
    const Data* data = tree_.Find(key, name);
    return data ? std::optional<Data>(*data) : std::nullopt;
}

const std::vector<FamilyAlias>& FamilyAliases()
{
    static const std::vector<FamilyAlias> aliases = {
        {"Arial", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier", "Liberation Mono"},
        {"Courier New", "Liberation Mono"},
        {"Consolas", "Liberation Mono"},
        {"Arial Unicode MS", "DejaVu Sans"},
        {"New Gulim", "Noto Sans CJK KR"},
        {"Microsoft JhengHei", "Noto Sans CJK TC"},
    };
    return aliases;
}

InstalledFonts MakeInstalledFonts(const std::vector<InstalledFace>& faces)
{
    InstalledFonts fonts;
    for (const InstalledFace& face : faces) {
        const std::string name = AsciiUpper(face.family) + (face.bold ? " BOLD" : "") + (face.italic ? " ITALIC" : "") +
                                 (face.openType ? " (OPENTYPE)" : " (TRUETYPE)");
        if (fonts.tree.Find(kInstalledFontsKey, name) != nullptr)
            continue;
        fonts.tree.Write(kInstalledFontsKey, name, StringData(FileNameOf(face.path)));
        const std::string folder = FolderOf(face.path);
        if (!folder.empty() && std::find(fonts.folders.begin(), fonts.folders.end(), folder) == fonts.folders.end())
            fonts.folders.push_back(folder);
    }
    return fonts;
}

std::vector<InstalledFace> QueryInstalledFaces()
{
    std::vector<InstalledFace> faces;
    // A configuration of our own, destroyed at once: the process keeps no fontconfig state.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return faces;
    AddAliasFaces(config, faces);
    AddOwnFaces(config, faces);
    FcConfigDestroy(config);
    return faces;
}

std::shared_ptr<Store> LocalMachine()
{
    MachineSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    MakeDefaultLocked(slot);
    return slot.store;
}

std::vector<std::string> LocalMachineFontFolders()
{
    MachineSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    MakeDefaultLocked(slot);
    return slot.folders;
}

void SetLocalMachine(std::shared_ptr<Store> store, std::vector<std::string> fontFolders)
{
    MachineSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.folders = store ? std::move(fontFolders) : std::vector<std::string>();
    slot.store = std::move(store);
}

}  // namespace Registry
