#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

// The component object model as far as the editor's drag and drop and accessibility use it:
// result codes, interface identifiers, reference-counted interfaces, length-prefixed strings and
// the tagged value. Objects live in process only; there is no registration, marshalling or class
// factory, so CoCreateInstance finds nothing.
namespace Win {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using LONG = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Every interface starts with these three. QueryInterface answers E_NOINTERFACE and a null
// pointer for an interface the object does not have, and adds a reference for one it has.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// The reference count of an object that implements one or more interfaces: starts at one for
// its creator, and the object deletes itself when the last reference goes. Counts are atomic:
// clients may hold and release references from any thread.
class ReferenceCount {
public:
    ULONG Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Answers the count left; 0 means the caller must delete the object.
    ULONG Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    ULONG Get() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<ULONG> count_{1};
};

// Length-prefixed UTF-16 strings: the length in bytes sits before the first character and a
// terminator after the last. A null BSTR is the empty string.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

using VARTYPE = uint16_t;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class IDispatch : public IUnknown {
protected:
    ~IDispatch() = default;
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        BSTR bstrVal;
        IDispatch* pdispVal;
        IUnknown* punkVal;
        VARIANT_BOOL boolVal;
    };
    VARIANT() : lVal(0) {}
};

// What IDispatch's operations take. Nothing here describes types or invokes members by name,
// so these stay opaque: objects answer E_NOTIMPL to those operations.
using UINT = uint32_t;
using WORD = uint16_t;
using LCID = uint32_t;
using DISPID = int32_t;
struct DISPPARAMS;
struct EXCEPINFO;
class ITypeInfo : public IUnknown {
protected:
    ~ITypeInfo() = default;
};

void VariantInit(VARIANT* value);
// Frees the string or releases the interface a value holds, and leaves it empty.
HRESULT VariantClear(VARIANT* value);

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// No class is registered in process: always REGDB_E_CLASSNOTREG with a null object.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

}  // namespace Win

namespace Util {

// An owning interface pointer: holds one reference and releases it when it lets go.
template <class T>
class COM_ptr {
public:
    COM_ptr() = default;
    // Takes over the reference the caller holds (as a creator's or QueryInterface's).
    explicit COM_ptr(T* object) : object_(object) {}
    COM_ptr(const COM_ptr& other) : object_(other.object_)
    {
        if (object_)
            object_->AddRef();
    }
    COM_ptr(COM_ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    COM_ptr& operator=(COM_ptr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~COM_ptr() { Reset(); }

    // Shares an object the caller keeps its own reference to.
    static COM_ptr AddingReference(T* object)
    {
        if (object)
            object->AddRef();
        return COM_ptr(object);
    }

    void Reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            object->Release();
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(object_, nullptr); }
    // Releases what is held and answers the slot an out-parameter call fills.
    T** Receive()
    {
        Reset();
        return &object_;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace Util
