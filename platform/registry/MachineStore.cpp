/*
 * Builds the machine's list of installed fonts from the faces a query supplies and keeps it in one
 * process-wide slot. The list is made lazily: the first request for the store or its folders runs
 * the query and fills both together, so the two answers describe the same list. Planting a store
 * or installing another query only changes the slot, and a slot left empty is filled again on the
 * next request. The slot's mutex guards each of these steps.
 */
#include "platform/registry/MachineStore.h"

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
        // The lead byte gives the count of continuation bytes, and the mask below keeps its
        // payload bits: C3 A9 has one, so C3 & 1F = 3, then (3 << 6) | 29 = E9, which is U+00E9.
        const int extra = lead >= 0xf0 && lead < 0xf5 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 && lead < 0xe0 ? 1 : 0;
        uint32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
        bool formed = lead < 0x80 || extra > 0;
        for (int k = 1; formed && k <= extra; ++k) {
            // Past the end a 0 stands in, which fails the continuation test, so a sequence cut off
            // by the end of the text is treated as malformed.
            const auto next = i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0;
            formed = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        if (!formed) {
            unit(lead);
            // Only the lead is consumed; the bytes after it are decoded afresh.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves F600, giving D83D and
            // DE00.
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
    // Keeps the slash, so "/a/b.ttf" gives "/a/"; a path without one gives an empty text, which
    // MakeInstalledFonts does not list.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A null store means the list is still to be made; folders always belong to the store beside them
// and change with it.
struct MachineSlot {
    std::mutex mutex;
    std::shared_ptr<Store> store;
    std::vector<std::string> folders;
    InstalledFaceQuery query = nullptr;
    // Whether the store was made from the query rather than planted.
    bool made = false;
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
    // The query runs with the slot's lock held, so it must not call back into the functions below
    // that take this lock.
    InstalledFonts fonts = MakeInstalledFonts(slot.query ? slot.query() : std::vector<InstalledFace>());
    slot.store = std::make_shared<ReadOnlyStore>(std::move(fonts.tree));
    slot.folders = std::move(fonts.folders);
    slot.made = true;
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
        // The first face of a name wins, and a later one adds neither its file nor its folder.
        if (fonts.tree.Find(kInstalledFontsKey, name) != nullptr)
            continue;
        fonts.tree.Write(kInstalledFontsKey, name, StringData(FileNameOf(face.path)));
        const std::string folder = FolderOf(face.path);
        if (!folder.empty() && std::find(fonts.folders.begin(), fonts.folders.end(), folder) == fonts.folders.end())
            fonts.folders.push_back(folder);
    }
    return fonts;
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
    // Reads store before the move below empties it. With a null store the given folders are
    // dropped, since the next request makes both anew.
    slot.folders = store ? std::move(fontFolders) : std::vector<std::string>();
    slot.made = false;
    slot.store = std::move(store);
}

void SetInstalledFaceQuery(InstalledFaceQuery query)
{
    MachineSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // Installing the same query again keeps the list already made, so the faces are not asked for
    // a second time.
    if (query == slot.query)
        return;
    slot.query = query;
    // A list made from another query no longer stands; a planted store stays until its owner
    // returns it.
    if (slot.made) {
        slot.store.reset();
        slot.folders.clear();
        slot.made = false;
    }
}

}  // namespace Registry
