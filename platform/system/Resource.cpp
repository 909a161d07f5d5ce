#include "platform/system/Resource.h"

#include <deque>
#include <mutex>
#include <string>

namespace Win {

struct ResourceEntry {
    ModuleHandle module;
    std::u16string type;
    std::u16string name;
    const void* data;
    uint32_t size;
};

namespace {

char16_t FoldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameIgnoringCase(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == u'\0' || FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return b[i] == u'\0';
}

// Entries are never removed and a deque never moves them, so handed-out handles stay valid.
struct Table {
    std::mutex lock;
    std::deque<ResourceEntry> entries;
};

Table& Resources()
{
    static Table table;
    return table;
}

}  // namespace

void RegisterResource(ModuleHandle module, const char16_t* type, const char16_t* name, const void* data, uint32_t size)
{
    if (!type || !name)
        return;
    Table& table = Resources();
    std::lock_guard<std::mutex> guard(table.lock);
    // Newest first in the search below, so a re-registration hides the older entry.
    table.entries.push_front(ResourceEntry{module, type, name, data, size});
}

ResourceHandle FindResourceW(ModuleHandle module, const char16_t* name, const char16_t* type)
{
    if (!type || !name)
        return nullptr;
    Table& table = Resources();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const ResourceEntry& entry : table.entries) {
        if (entry.module == module && SameIgnoringCase(entry.type, type) && SameIgnoringCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

ResourceDataHandle LoadResource(ModuleHandle, ResourceHandle resource)
{
    return resource;
}

const void* LockResource(ResourceDataHandle data)
{
    return data ? data->data : nullptr;
}

uint32_t SizeofResource(ModuleHandle, ResourceHandle resource)
{
    return resource ? resource->size : 0;
}

}  // namespace Win
