#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/Com.h"
#include "platform/win/Window.h"

// Object linking's data transfer as drag and drop uses it: format descriptions, storage media over
// movable memory blocks, the dropped-files block, the data-object, enumerator, drop-target and
// drop-source interfaces, and the drag loop. Everything stays in this process: a drag reaches the
// windows of this module's registrations only, and DoDragDrop runs on the calling thread over the
// mouse and key messages that its queue receives.
namespace Win {

// ---- movable memory blocks ----

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_DDESHARE = 0x2000;

// [any-thread] A block of `size` bytes (zeroed with GMEM_ZEROINIT; always zeroed here); null when
// memory runs out.
HGLOBAL GlobalAlloc(uint32_t flags, size_t size);
// [any-thread] The block's bytes, counting one lock; null for a null block.
void* GlobalLock(HGLOBAL block);
// [any-thread] False once the block holds no lock any more.
bool GlobalUnlock(HGLOBAL block);
// [any-thread] 0 for a null block.
size_t GlobalSize(HGLOBAL block);
// [any-thread] Null on success.
HGLOBAL GlobalFree(HGLOBAL block);
// [any-thread] Blocks not yet freed (for tests of leaks).
size_t CountGlobalBlocks();

// [any-thread] The task allocator, for target devices handed between objects.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

// ---- formats and media ----

using CLIPFORMAT = uint16_t;
constexpr CLIPFORMAT CF_HDROP = 15;

struct DVTARGETDEVICE {
    DWORD tdSize = 0;
    // tdSize bytes in all, this field's own included.
};

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    union {
        HGLOBAL hGlobal;
        IUnknown* pstm;
        IUnknown* pstg;
    };
    IUnknown* pUnkForRelease = nullptr;
    STGMEDIUM() : hGlobal(nullptr) {}
};

// [any-thread] Frees the block or releases the interface, unless a release object is given, in
// which case that object is released instead; the medium is left empty.
void ReleaseStgMedium(STGMEDIUM* medium);

// The header of a CF_HDROP block: the offset of the first path, the drop point and whether the
// paths are UTF-16 (else 8-bit), then the paths, each ended by a 0, and one more 0.
struct DROPFILES {
    DWORD pFiles = 0;
    POINT pt;
    int32_t fNC = 0;
    int32_t fWide = 0;
};
static_assert(sizeof(DROPFILES) == 20);

using HDROP = HGLOBAL;
// [any-thread] With index 0xFFFFFFFF: the number of paths. Otherwise the length of that path in
// characters without its 0 when the buffer is null, else the characters copied (at most size - 1,
// followed by a 0). 0 for a block that does not hold the index or is malformed.
uint32_t DragQueryFileW(HDROP drop, uint32_t index, char16_t* buffer, uint32_t size);
uint32_t DragQueryFileA(HDROP drop, uint32_t index, char* buffer, uint32_t size);

// ---- results ----

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

// ---- interfaces ----

inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC{0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource{0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTargetHelper{0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
inline constexpr IID IID_IDragSourceHelper{0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
inline constexpr CLSID CLSID_DragDropHelper{0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

class IEnumFORMATETC : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, bool release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IUnknown* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** advises) = 0;

protected:
    ~IDataObject() = default;
};

// Points are on the screen; key states are the MK_ flags of mouse messages.
class IDropTarget : public IUnknown {
public:
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

class IDropSource : public IUnknown {
public:
    virtual HRESULT QueryContinueDrag(bool escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

// The shell's drag images. No object of these is ever made here (CoCreateInstance finds no
// class); they exist so that callers keep the calls that a desktop with drag images would make.
class IDropTargetHelper : public IUnknown {
public:
    virtual HRESULT DragEnter(HWND target, IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* point, DWORD effect) = 0;
    virtual HRESULT Drop(IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT Show(bool show) = 0;

protected:
    ~IDropTargetHelper() = default;
};

// ---- registration and the drag loop ----

// [ui-thread] Counted per thread; S_OK, S_FALSE when the thread had it already.
HRESULT OleInitialize(void* reserved);
// [ui-thread]
void OleUninitialize();

// [ui-thread] The window's drop target, holding one reference; DRAGDROP_E_INVALIDHWND for no
// window, DRAGDROP_E_ALREADYREGISTERED for a window that has one, E_INVALIDARG for a null target.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// [ui-thread] Releases the registration; DRAGDROP_E_NOTREGISTERED when there was none.
HRESULT RevokeDragDrop(HWND window);
// [any-thread] The window's own registered drop target (not an ancestor's), or none. Under the
// X11 backend a registered window takes drops from other programs too (platform/win/X11Drop.h).
Util::COM_ptr<IDropTarget> RegisteredDropTarget(HWND window);

// [ui-thread] The modal drag loop: takes the calling thread's messages until the source ends the
// drag. Mouse messages and Esc go to the loop (the window under the cursor, or the nearest
// ancestor with a registration, is the target; it gets DragEnter, DragOver, DragLeave and Drop);
// every other message is dispatched as usual. DRAGDROP_S_DROP with the target's effect,
// DRAGDROP_S_CANCEL (effect none) when cancelled or when the queue quits, E_INVALIDARG for a
// null object or source.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);

}  // namespace Win
