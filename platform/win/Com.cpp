/*
 * Implements the length-prefixed strings, the clearing of tagged values, and the stubs for COM
 * start-up and class creation. A string is one malloc block and callers hold a pointer four bytes
 * into it, so it must be freed with SysFreeString, which steps back to the block's start;
 * VariantClear does so for a string it holds.
 */
#include "platform/win/Com.h"

#include <cstdlib>

namespace Win {
namespace {

// The byte length sits in the four bytes before the characters.
uint32_t* PrefixOf(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

}  // namespace

// Three characters make 6 bytes: the block takes 4 + 6 + 2 = 12 bytes and the prefix holds 6. A
// null text gives zeroed characters for the caller to fill.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length)
{
    // The byte length must fit the prefix, as on the target platform.
    if (length > (UINT32_MAX - 8) / sizeof(OLECHAR))
        return nullptr;
    const size_t bytes = size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto byteLength = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto* characters = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(characters, text, bytes);
    else
        std::memset(characters, 0, bytes);
    characters[length] = u'\0';
    return characters;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    uint32_t length = 0;
    while (text[length] != u'\0')
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(PrefixOf(text));
}

// Read from the prefix, so null characters inside the text are counted too.
uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, PrefixOf(text), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

// Overwrites without freeing, so a value that still owns something goes to VariantClear instead.
void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    value->vt = VT_EMPTY;
    value->lVal = 0;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_DISPATCH:
        if (value->pdispVal)
            value->pdispVal->Release();
        break;
    case VT_UNKNOWN:
        if (value->punkVal)
            value->punkVal->Release();
        break;
    // Numbers and booleans own nothing.
    default:
        break;
    }
    VariantInit(value);
    return S_OK;
}

HRESULT CoInitialize(void*)
{
    return S_OK;
}

void CoUninitialize()
{
}

HRESULT CoCreateInstance(const CLSID&, IUnknown*, DWORD, REFIID, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

}  // namespace Win
