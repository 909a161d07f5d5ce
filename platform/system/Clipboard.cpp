#include "platform/system/Clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace Win {
namespace {

struct Store {
    std::mutex mutex;
    bool open = false;
    WindowHandle opener = nullptr;
    // Only the one that emptied the clipboard may fill it until it is emptied again.
    bool emptiedByOpener = false;
    // The desktop's clipboard was read in this opening: its reads show what it showed then.
    bool desktopRead = false;
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    std::map<std::u16string, uint32_t> formats;
    DesktopClipboard* desktop = nullptr;
    // Counts the changes of the blocks: a desktop read overtaken by one is not taken.
    uint64_t changes = 0;
};

Store& TheStore()
{
    static Store store;
    return store;
}

char16_t Folded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The blocks become what the desktop's clipboard holds. The desktop is asked without the lock:
// it may wait for another program, and its side answers others from the store meanwhile.
void ReadDesktop(Store& store)
{
    DesktopClipboard* desktop = nullptr;
    uint64_t changes = 0;
    {
        const std::lock_guard lock(store.mutex);
        desktop = store.desktop;
        changes = store.changes;
    }
    if (desktop == nullptr)
        return;
    const DesktopClipboard::Contents contents = desktop->Read();
    const std::lock_guard lock(store.mutex);
    if (store.desktop != desktop || store.changes != changes ||
        contents.holder == DesktopClipboard::Holder::kThisProcess)
        return;
    store.blocks.clear();
    ++store.changes;
    if (contents.text) {
        // As Unicode text is kept: UTF-16 units with their terminator.
        std::vector<uint8_t>& block = store.blocks[CF_UNICODETEXT];
        block.resize((contents.text->size() + 1) * sizeof(char16_t));
        std::memcpy(block.data(), contents.text->c_str(), block.size());
    }
}

// Once per opening, at its first read, and never after the opener emptied it: an opening that
// only copies asks no other program.
void ReadDesktopOnce(Store& store)
{
    {
        const std::lock_guard lock(store.mutex);
        if (!store.open || store.emptiedByOpener || store.desktopRead || store.desktop == nullptr)
            return;
        store.desktopRead = true;
    }
    ReadDesktop(store);
}

}  // namespace

uint32_t RegisterClipboardFormatW(const char16_t* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    std::u16string key;
    for (const char16_t* c = name; *c != 0; ++c)
        key.push_back(Folded(*c));
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    const auto found = store.formats.find(key);
    if (found != store.formats.end())
        return found->second;
    const uint32_t number = kFirstPrivateFormat + static_cast<uint32_t>(store.formats.size());
    store.formats.emplace(std::move(key), number);
    return number;
}

bool OpenClipboard(WindowHandle owner)
{
    Store& store = TheStore();
    {
        const std::lock_guard lock(store.mutex);
        if (store.open && store.opener != owner)
            return false;
        if (!store.open) {
            store.emptiedByOpener = false;
            store.desktopRead = false;
        }
        store.open = true;
        store.opener = owner;
    }
    return true;
}

bool EmptyClipboard()
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return false;
    store.blocks.clear();
    ++store.changes;
    store.emptiedByOpener = true;
    return true;
}

bool SetClipboardData(uint32_t format, const void* data, std::size_t size)
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (!store.open || !store.emptiedByOpener || format == 0 || (data == nullptr && size != 0))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    store.blocks[format].assign(bytes, bytes + size);
    ++store.changes;
    return true;
}

bool IsClipboardFormatAvailable(uint32_t format)
{
    Store& store = TheStore();
    bool open = false;
    {
        const std::lock_guard lock(store.mutex);
        open = store.open;
    }
    if (open)
        ReadDesktopOnce(store);
    else
        ReadDesktop(store);
    const std::lock_guard lock(store.mutex);
    return store.blocks.count(format) != 0;
}

bool GetClipboardData(uint32_t format, std::vector<uint8_t>& output)
{
    Store& store = TheStore();
    ReadDesktopOnce(store);
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return false;
    const auto found = store.blocks.find(format);
    if (found == store.blocks.end())
        return false;
    output = found->second;
    return true;
}

std::size_t GetClipboardDataSize(uint32_t format)
{
    Store& store = TheStore();
    ReadDesktopOnce(store);
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return 0;
    const auto found = store.blocks.find(format);
    return found == store.blocks.end() ? 0 : found->second.size();
}

bool CloseClipboard()
{
    Store& store = TheStore();
    DesktopClipboard* claiming = nullptr;
    {
        const std::lock_guard lock(store.mutex);
        if (!store.open)
            return false;
        // Whole now: the desktop may offer it.
        if (store.emptiedByOpener)
            claiming = store.desktop;
        store.open = false;
        store.opener = nullptr;
        store.emptiedByOpener = false;
    }
    if (claiming != nullptr)
        claiming->Claim();
    return true;
}

void SetDesktopClipboard(DesktopClipboard* desktop)
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    store.desktop = desktop;
}

void ForgetDesktopClipboard(DesktopClipboard* desktop)
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (store.desktop == desktop)
        store.desktop = nullptr;
}

bool PeekClipboardData(uint32_t format, std::vector<uint8_t>& output)
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    const auto found = store.blocks.find(format);
    if (found == store.blocks.end())
        return false;
    output = found->second;
    return true;
}

void DesktopClipboardTaken()
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (store.open)
        return;
    store.blocks.clear();
    ++store.changes;
}

}  // namespace Win
