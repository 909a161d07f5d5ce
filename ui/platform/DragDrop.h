#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/win/Ole.h"
#include "ui/core/DragInfo.h"
#include "ui/core/Geometry.h"

namespace UI {
struct DIBits;
class Window;
}  // namespace UI

// Drag and drop between host windows and other programs: data types named by strings, each
// carried under one clipboard format; the drop target that hands a drag to the windows under the
// pointer (or the dropped files to the host), the drop source and the data object of an outgoing
// drag. UI thread only; reference counts are atomic all the same.
namespace UI::Native {

class HostWindow;

// [any-thread] "String" is CF_UNICODETEXT, "FilePaths" CF_HDROP (compared exactly); any other name
// the registered format of the prefix followed by the name.
uint32_t RegisterDataTypeFormat(const String& typeName);
// The prefix of registered type names.
extern const char* const kDataTypePrefix;

// The description a type's items travel under: its format, content aspect, all of it, a memory block.
Win::FORMATETC FormatOf(const String& typeName);

// An incoming drag over OLE: reads the data object's blocks in the layouts of this module (text:
// UTF-16 with a terminating 0; byte block: a 64-bit little-endian length, then the bytes).
class Win32DragInfo final : public DragInfo {
public:
    // Adds a reference to the data object, released with this description.
    Win32DragInfo(Win::IDataObject* data, uint32_t allowedEffects, std::set<String> typeNames);
    ~Win32DragInfo() override;
    Win32DragInfo(const Win32DragInfo&) = delete;
    Win32DragInfo& operator=(const Win32DragInfo&) = delete;

    uint32_t GetAllowedEffects() override { return allowedEffects_ & 7u; }
    void SetAllowedEffects(uint32_t effects) { allowedEffects_ = effects; }
    const std::set<String>& GetTypeNames() override { return typeNames_; }
    bool GetString(const String& typeName, String& text) override;
    bool GetBytes(const String& typeName, void* buffer, size_t size) override;
    bool GetBytes(const String& typeName, std::vector<uint8_t>& bytes) override;
    uint64_t GetDataSize(const String& typeName) override;

private:
    // Runs `read` over the type's block, locked; false when the block cannot be had.
    bool ReadBlock(const String& typeName, const std::function<bool(const uint8_t*, size_t)>& read);

    Win::IDataObject* data_;
    uint32_t allowedEffects_;
    std::set<String> typeNames_;
};

// The drop target of one host window.
class HostWindowDropTarget final : public Win::IDropTarget {
public:
    explicit HostWindowDropTarget(HostWindow* host);

    Win::HRESULT QueryInterface(Win::REFIID iid, void** object) override;
    Win::ULONG AddRef() override { return count_.Add(); }
    Win::ULONG Release() override;
    Win::HRESULT DragEnter(Win::IDataObject* data, Win::DWORD keyState, Win::POINT point, Win::DWORD* effect) override;
    Win::HRESULT DragOver(Win::DWORD keyState, Win::POINT point, Win::DWORD* effect) override;
    Win::HRESULT DragLeave() override;
    Win::HRESULT Drop(Win::IDataObject* data, Win::DWORD keyState, Win::POINT point, Win::DWORD* effect) override;

    // [ui-thread] Accepts a type from now on: whether it is a file kind, and its name.
    void AddFormat(bool file, const String& typeName);
    void ClearFormats();
    const std::vector<Win::FORMATETC>& GetAcceptedFormats() const { return formats_; }
    // [ui-thread] The host window goes: nothing reaches it any more.
    void Detach() { host_ = nullptr; }
    // The drag in progress, null between drags.
    Win32DragInfo* GetCurrentDrag() const { return drag_.get(); }

private:
    virtual ~HostWindowDropTarget();
    Point ClientPoint(Win::POINT screen) const;
    // The window that accepts the drag at the client point, topmost first; null for none.
    Window* FindTarget(const Point& point) const;
    bool OffersFiles() const;
    // Reads the dropped paths; E_FAIL when the list cannot be read whole.
    Win::HRESULT ReadDroppedFiles(Win::IDataObject* data, std::vector<String>& paths) const;

    Win::ReferenceCount count_;
    HostWindow* host_;
    std::vector<Win::FORMATETC> formats_;
    // With the file kind of each, as the windows publish them.
    std::vector<std::pair<bool, String>> acceptedTypes_;
    std::unique_ptr<Win32DragInfo> drag_;
    std::set<std::pair<bool, String>> offered_;
    Util::COM_ptr<Win::IDropTargetHelper> dragImages_;
};

// What an outgoing drag carries: an image with its hot spot (may be empty), and items by type
// name whose data is made when the drag starts.
struct DragSourceData {
    std::shared_ptr<DIBits> image;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    std::map<String, std::function<String()>> texts;
    std::map<String, std::function<void(std::vector<uint8_t>&)>> bytes;
};

class HostWindowDropSource final : public Win::IDropSource {
public:
    explicit HostWindowDropSource(HostWindow* host) : host_(host) {}

    Win::HRESULT QueryInterface(Win::REFIID iid, void** object) override;
    Win::ULONG AddRef() override { return count_.Add(); }
    Win::ULONG Release() override;
    Win::HRESULT QueryContinueDrag(bool escapePressed, Win::DWORD keyState) override;
    Win::HRESULT GiveFeedback(Win::DWORD) override { return Win::DRAGDROP_S_USEDEFAULTCURSORS; }

    // [ui-thread] Runs the drag loop over the described items; returns when it ends.
    static void DoDragDrop(HostWindowDropSource* source, const DragSourceData& description);
    // [ui-thread] Drags one file (no image).
    static void DragFile(HostWindowDropSource* source, const String& path);

    HostWindow* GetHost() const { return host_; }

private:
    ~HostWindowDropSource() = default;

    HostWindow* host_;
    Win::ReferenceCount count_;
};

// The data of an outgoing drag: media by format, owned.
class DataObject final : public Win::IDataObject {
public:
    DataObject() = default;

    Win::HRESULT QueryInterface(Win::REFIID iid, void** object) override;
    Win::ULONG AddRef() override { return count_.Add(); }
    Win::ULONG Release() override;
    Win::HRESULT GetData(Win::FORMATETC* format, Win::STGMEDIUM* medium) override;
    Win::HRESULT GetDataHere(Win::FORMATETC*, Win::STGMEDIUM*) override { return Win::DV_E_FORMATETC; }
    Win::HRESULT QueryGetData(Win::FORMATETC* format) override;
    Win::HRESULT GetCanonicalFormatEtc(Win::FORMATETC* format, Win::FORMATETC* canonical) override;
    Win::HRESULT SetData(Win::FORMATETC* format, Win::STGMEDIUM* medium, bool release) override;
    Win::HRESULT EnumFormatEtc(Win::DWORD direction, Win::IEnumFORMATETC** formats) override;
    Win::HRESULT DAdvise(Win::FORMATETC*, Win::DWORD, Win::IUnknown*, Win::DWORD*) override
    {
        return Win::OLE_E_ADVISENOTSUPPORTED;
    }
    Win::HRESULT DUnadvise(Win::DWORD) override { return Win::OLE_E_ADVISENOTSUPPORTED; }
    Win::HRESULT EnumDAdvise(Win::IUnknown**) override { return Win::OLE_E_ADVISENOTSUPPORTED; }

    // [ui-thread] Takes the block over as the entry of the type.
    void AddBlock(const String& typeName, Win::HGLOBAL block);

private:
    struct Entry {
        Win::FORMATETC format;
        Win::STGMEDIUM medium;
    };
    ~DataObject();
    Entry* Find(const Win::FORMATETC& format);

    Win::ReferenceCount count_;
    std::vector<Entry> entries_;
};

class EnumFormatEtc final : public Win::IEnumFORMATETC {
public:
    // Copies the formats (and their target devices).
    EnumFormatEtc(const std::vector<Win::FORMATETC>& formats, int32_t position);

    Win::HRESULT QueryInterface(Win::REFIID iid, void** object) override;
    Win::ULONG AddRef() override { return count_.Add(); }
    Win::ULONG Release() override;
    Win::HRESULT Next(Win::ULONG count, Win::FORMATETC* formats, Win::ULONG* fetched) override;
    Win::HRESULT Skip(Win::ULONG count) override;
    Win::HRESULT Reset() override
    {
        position_ = 0;
        return Win::S_OK;
    }
    Win::HRESULT Clone(Win::IEnumFORMATETC** copy) override;

private:
    ~EnumFormatEtc();

    Win::ReferenceCount count_;
    int32_t position_;
    std::vector<Win::FORMATETC> formats_;
};

// The block layouts of this module's items.
Win::HGLOBAL MakeTextBlock(const String& text);
Win::HGLOBAL MakeByteBlock(const std::vector<uint8_t>& bytes);
Win::HGLOBAL MakeFileListBlock(const std::vector<String>& paths);

}  // namespace UI::Native
