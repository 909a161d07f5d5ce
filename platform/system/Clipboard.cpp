#include "platform/system/Clipboard.h"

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
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    std::map<std::u16string, uint32_t> formats;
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
    const std::lock_guard lock(store.mutex);
    if (store.open && store.opener != owner)
        return false;
    if (!store.open)
        store.emptiedByOpener = false;
    store.open = true;
    store.opener = owner;
    return true;
}

bool EmptyClipboard()
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return false;
    store.blocks.clear();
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
    return true;
}

bool IsClipboardFormatAvailable(uint32_t format)
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    return store.blocks.count(format) != 0;
}

bool GetClipboardData(uint32_t format, std::vector<uint8_t>& output)
{
    Store& store = TheStore();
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
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return 0;
    const auto found = store.blocks.find(format);
    return found == store.blocks.end() ? 0 : found->second.size();
}

bool CloseClipboard()
{
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    if (!store.open)
        return false;
    store.open = false;
    store.opener = nullptr;
    store.emptiedByOpener = false;
    return true;
}

}  // namespace Win
