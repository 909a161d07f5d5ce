/*
 * Carries data in and out of the host window by OLE drag and drop. Type names become clipboard
 * formats, and contents travel in global memory blocks, with byte data preceded by its length. For
 * an incoming drag, DragEnter collects the registered types the data offers, DragOver moves the
 * drag between windows, and Drop or DragLeave ends it; they share the current drag, the offered
 * types and the frame's drop window. For an outgoing drag, the source fills a DataObject with
 * blocks and hands it to the system's drag loop, and receivers then read copies from it.
 */
#include "ui/platform/DragDrop.h"

#include <cstring>
#include <optional>
#include <string>

#include "QxBase/Util/FilePath.h"
#include "platform/system/Clipboard.h"
#include "platform/win/DroppedData.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameDropTargets.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/DIBits.h"
#include "ui/platform/WideText.h"

namespace UI::Native {

// Goes before a type name when its format is registered; the two fixed names below do without it.
const char* const kDataTypePrefix = "com.pellux.editor.datatypes.";

namespace {

// The two fixed names, made when the library loads.
const std::pair<const char*, uint32_t> kFixedFormats[] = {
    {"String", Win::CF_UNICODETEXT},
    {"FilePaths", Win::CF_HDROP},
};

// Every outgoing block comes from movable, zeroed, shareable memory.
constexpr uint32_t kOutgoingBlock = Win::GMEM_MOVEABLE | Win::GMEM_ZEROINIT | Win::GMEM_DDESHARE;
// The largest file count a drop may report. The count comes from another program and sets the size
// of a vector, so it needs a bound.
constexpr uint32_t kMaxDroppedFiles = 100000;

// Copies `size` bytes into a new block of `capacity` bytes, which must not be smaller; the rest
// stays zero. The caller owns the block, and null means the allocation failed.
Win::HGLOBAL BlockOf(const void* bytes, size_t size, size_t capacity)
{
    const Win::HGLOBAL block = Win::GlobalAlloc(kOutgoingBlock, capacity);
    if (block == nullptr)
        return nullptr;
    if (size != 0)
        std::memcpy(Win::GlobalLock(block), bytes, size);
    else
        Win::GlobalLock(block);
    Win::GlobalUnlock(block);
    return block;
}

// Whether the block holds a 64-bit length n and at least n bytes after it; n when it does.
std::optional<uint64_t> ByteBlockLength(const uint8_t* bytes, size_t size)
{
    // Also keeps `size - 8` below from wrapping round to a huge number.
    if (size < 8)
        return std::nullopt;
    uint64_t n = 0;
    // The length is little-endian, so it is built from the last byte down: bytes 3, 1 and six
    // zeros give 1 * 256 + 3 = 259.
    for (int i = 7; i >= 0; --i)
        n = n << 8 | bytes[i];
    // A larger block is accepted, because GlobalSize may report more than was asked for when the
    // block was allocated.
    if (n > size - 8)
        return std::nullopt;
    return n;
}

// A matching entry: a shared storage kind, the same format and aspect.
bool Matches(const Win::FORMATETC& entry, const Win::FORMATETC& request)
{
    // `tymed` is a set of bits, so one common storage kind is enough. `lindex` and `ptd` take no
    // part in the match.
    return (entry.tymed & request.tymed) != 0 && entry.cfFormat == request.cfFormat &&
           entry.dwAspect == request.dwAspect;
}

// Copies a target device into task memory, which its holder frees with CoTaskMemFree. The
// structure has a variable tail counted by `tdSize`, so copying the struct alone would cut it off.
// Null gives null, and so does a failed allocation.
Win::DVTARGETDEVICE* CopyDevice(const Win::DVTARGETDEVICE* device)
{
    if (device == nullptr)
        return nullptr;
    const size_t size = device->tdSize < sizeof(Win::DVTARGETDEVICE) ? sizeof(Win::DVTARGETDEVICE) : device->tdSize;
    auto* copy = static_cast<Win::DVTARGETDEVICE*>(Win::CoTaskMemAlloc(size));
    if (copy != nullptr)
        std::memcpy(copy, device, size);
    return copy;
}

// The QueryInterface shared by the COM classes here: each answers IUnknown and its one interface
// `own`. The cast to Interface comes before the pointer is stored as void*, because the caller
// will use it as that interface, whose address may differ from the object's.
template <class Self, class Interface>
Win::HRESULT QueryOf(Self* self, const Win::IID& own, Win::REFIID iid, void** object)
{
    if (object == nullptr)
        return Win::E_POINTER;
    if (iid == Win::IID_IUnknown || iid == own) {
        *object = static_cast<Interface*>(self);
        // The pointer handed out carries its own reference, which the caller releases.
        self->AddRef();
        return Win::S_OK;
    }
    *object = nullptr;
    return Win::E_NOINTERFACE;
}

}  // namespace

// Gives the clipboard format of a type name. "String" and "FilePaths" map to the system's text and
// file list formats, so other programs can exchange them. Any other name is registered with the
// prefix; the system returns the same number for the same name in every process, which lets two
// running instances understand each other.
uint32_t RegisterDataTypeFormat(const String& typeName)
{
    for (const auto& [name, format] : kFixedFormats) {
        if (typeName.Bytes() == name)
            return format;
    }
    return Win::RegisterClipboardFormatW(WideText(String(kDataTypePrefix) + typeName).c_str());
}

Win::FORMATETC FormatOf(const String& typeName)
{
    Win::FORMATETC format;
    format.cfFormat = static_cast<Win::CLIPFORMAT>(RegisterDataTypeFormat(typeName));
    format.ptd = nullptr;
    format.dwAspect = Win::DVASPECT_CONTENT;
    // -1 asks for the whole content rather than one page of it.
    format.lindex = -1;
    format.tymed = Win::TYMED_HGLOBAL;
    return format;
}

Win::HGLOBAL MakeTextBlock(const String& text)
{
    return Win::MakeUnicodeTextBlock(WideText(text));
}

// Writes the layout that ByteBlockLength reads: three bytes of data make an 11-byte block of 3,
// seven zeros, then the data. The explicit length is needed because the size of a global block may
// be rounded up.
Win::HGLOBAL MakeByteBlock(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> block(8 + bytes.size());
    const uint64_t n = bytes.size();
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<uint8_t>(n >> (8 * i));
    std::copy(bytes.begin(), bytes.end(), block.begin() + 8);
    return BlockOf(block.data(), block.size(), block.size());
}

Win::HGLOBAL MakeFileListBlock(const std::vector<String>& paths)
{
    std::vector<std::u16string> wide;
    wide.reserve(paths.size());
    for (const String& path : paths)
        wide.push_back(WideText(path));
    return Win::MakeDropFilesBlock(wide);
}

// ---- the incoming drag ----

Win32DragInfo::Win32DragInfo(Win::IDataObject* data, uint32_t allowedEffects, std::set<String> typeNames)
    : data_(data), allowedEffects_(allowedEffects), typeNames_(std::move(typeNames))
{
    // The data object belongs to the drag's source, so a reference is held for as long as this
    // reader may be asked for data.
    if (data_ != nullptr)
        data_->AddRef();
}

Win32DragInfo::~Win32DragInfo()
{
    if (data_ != nullptr)
        data_->Release();
}

// Fetches the block of a type, lends its bytes to `read` and returns what `read` returns. The
// bytes are valid only during that call, because the block is unlocked and released right after
// it; a reader must copy what it wants to keep.
bool Win32DragInfo::ReadBlock(const String& typeName, const std::function<bool(const uint8_t*, size_t)>& read)
{
    if (data_ == nullptr)
        return false;
    Win::FORMATETC format = FormatOf(typeName);
    // Asks first whether the format is there, so an absent type is a plain false and not a failed
    // transfer.
    if (data_->QueryGetData(&format) != Win::S_OK)
        return false;
    Win::STGMEDIUM medium;
    const Win::HRESULT got = data_->GetData(&format, &medium);
    if (Win::FAILED(got)) {
        // Described for a diagnostic reader; the caller sees the false.
        (void)String("Can't get OLE drag and drop data: 0x%1").Arg(static_cast<uint32_t>(got), 16).ToUpper();
        return false;
    }
    if (medium.tymed != Win::TYMED_HGLOBAL || medium.hGlobal == nullptr) {
        // Once GetData has succeeded the medium belongs to the receiver, so it is released even
        // when its kind is of no use.
        Win::ReleaseStgMedium(&medium);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(Win::GlobalLock(medium.hGlobal));
    const bool ok = read(bytes, Win::GlobalSize(medium.hGlobal));
    Win::GlobalUnlock(medium.hGlobal);
    Win::ReleaseStgMedium(&medium);
    return ok;
}

bool Win32DragInfo::GetString(const String& typeName, String& text)
{
    return ReadBlock(typeName, [&](const uint8_t* bytes, size_t size) {
        // Whole characters only, terminated in our own copy: an odd or an empty block is read
        // without touching a byte past its end.
        std::u16string characters(size / 2, u'\0');
        if (!characters.empty())
            std::memcpy(characters.data(), bytes, 2 * characters.size());
        // Reading stops at the first zero character, so padding after the text is dropped. A block
        // of 5 bytes gives at most two characters, and an empty one gives an empty text and still
        // true.
        text = String::FromWide(characters.c_str());
        return true;
    });
}

bool Win32DragInfo::GetBytes(const String& typeName, void* buffer, size_t size)
{
    return ReadBlock(typeName, [&](const uint8_t* bytes, size_t blockSize) {
        const std::optional<uint64_t> n = ByteBlockLength(bytes, blockSize);
        // The stored length must equal the buffer's size exactly; a shorter or longer value leaves
        // the buffer untouched.
        if (!n || *n != size)
            return false;
        if (size != 0)
            std::memcpy(buffer, bytes + 8, size);
        return true;
    });
}

bool Win32DragInfo::GetBytes(const String& typeName, std::vector<uint8_t>& output)
{
    return ReadBlock(typeName, [&](const uint8_t* bytes, size_t blockSize) {
        const std::optional<uint64_t> n = ByteBlockLength(bytes, blockSize);
        if (!n)
            return false;
        // Takes the n bytes the length announces and not the rest of the block, which may be
        // padding.
        output.assign(bytes + 8, bytes + 8 + *n);
        return true;
    });
}

uint64_t Win32DragInfo::GetDataSize(const String& typeName)
{
    uint64_t size = 0;
    ReadBlock(typeName, [&](const uint8_t* bytes, size_t blockSize) {
        // Zero stands for a missing type, a malformed block and an empty value alike; GetBytes can
        // tell them apart.
        size = ByteBlockLength(bytes, blockSize).value_or(0);
        return true;
    });
    return size;
}

// ---- the drop target ----

HostWindowDropTarget::HostWindowDropTarget(HostWindow* host) : host_(host)
{
    // The helper that draws the drag image is optional. The result is not examined here, because
    // the drag methods test the pointer before using it.
    Win::CoCreateInstance(Win::CLSID_DragDropHelper, nullptr, Win::CLSCTX_INPROC_SERVER, Win::IID_IDropTargetHelper,
                          reinterpret_cast<void**>(dragImages_.Receive()));
}

HostWindowDropTarget::~HostWindowDropTarget() = default;

Win::HRESULT HostWindowDropTarget::QueryInterface(Win::REFIID iid, void** object)
{
    return QueryOf<HostWindowDropTarget, Win::IDropTarget>(this, Win::IID_IDropTarget, iid, object);
}

Win::ULONG HostWindowDropTarget::Release()
{
    // The count is kept in a local, because the member is gone once the object has deleted itself.
    const Win::ULONG left = count_.Drop();
    if (left == 0)
        delete this;
    return left;
}

void HostWindowDropTarget::AddFormat(bool file, const String& typeName)
{
    // The two lists are filled and cleared together: the formats decide whether a drag concerns
    // this window, the names tell which types it offers.
    formats_.push_back(FormatOf(typeName));
    acceptedTypes_.emplace_back(file, typeName);
}

void HostWindowDropTarget::ClearFormats()
{
    formats_.clear();
    acceptedTypes_.clear();
}

Point HostWindowDropTarget::ClientPoint(Win::POINT screen) const
{
    // With the client area at (200, 100), the screen point (250, 180) becomes (50, 80). The host
    // must not be null here; the callers check it first.
    const Point origin = host_->GetClientOrigin();
    return Point(screen.x - origin.x, screen.y - origin.y);
}

Window* HostWindowDropTarget::FindTarget(const Point& point) const
{
    Frame* const frame = host_->GetFrame();
    if (frame == nullptr)
        return nullptr;
    const std::vector<Window*>& windows = frame->GetTopLevelWindows();
    // Runs from the last top-level window to the first, so the later one wins where two overlap.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (Window* const found = Frame::FindDropTarget(*it, offered_, point))
            return found;
    }
    return nullptr;
}

bool HostWindowDropTarget::OffersFiles() const
{
    // The drag's names are gathered from the registered types, so files count only if "FilePaths"
    // was added with AddFormat.
    return host_->AcceptsFileDrop() && drag_ != nullptr && drag_->GetTypeNames().count(String("FilePaths")) != 0;
}

Win::HRESULT HostWindowDropTarget::DragEnter(Win::IDataObject* data, Win::DWORD, Win::POINT point, Win::DWORD* effect)
{
    if (data == nullptr || effect == nullptr)
        return Win::E_POINTER;
    if (dragImages_)
        dragImages_->DragEnter(host_ != nullptr ? host_->GetNativeHandle() : nullptr, data, &point, *effect);
    // State left from an earlier drag goes first; `offered_` steers FindTarget and must describe
    // this drag alone.
    drag_.reset();
    offered_.clear();
    if (host_ == nullptr) {
        *effect = Win::DROPEFFECT_NONE;
        return Win::S_OK;
    }
    for (Win::FORMATETC& format : formats_) {
        // One registered format in the data is enough to take up the drag. The inner loop then
        // collects every accepted type that is present, which is why the outer loop ends after its
        // first hit.
        if (data->QueryGetData(&format) != Win::S_OK)
            continue;
        std::set<String> names;
        for (const auto& [file, name] : acceptedTypes_) {
            Win::FORMATETC own = FormatOf(name);
            if (data->QueryGetData(&own) == Win::S_OK) {
                names.insert(name);
                offered_.emplace(file, name);
            }
        }
        drag_ = std::make_unique<Win32DragInfo>(data, *effect, std::move(names));
        break;
    }
    if (drag_ != nullptr) {
        const Point client = ClientPoint(point);
        if (Window* const target = FindTarget(client)) {
            *effect = target->OnDragEnter(client, *drag_);
            // Remembered in the frame, so that DragOver can notice a change of window and Drop
            // knows whom to ask.
            host_->GetFrame()->GetDropTargets().SetDropWindow(target);
            return Win::S_OK;
        }
        if (OffersFiles()) {
            *effect = Win::DROPEFFECT_COPY;
            return Win::S_OK;
        }
    }
    *effect = Win::DROPEFFECT_NONE;
    return Win::S_OK;
}

Win::HRESULT HostWindowDropTarget::DragOver(Win::DWORD, Win::POINT point, Win::DWORD* effect)
{
    if (effect == nullptr)
        return Win::E_POINTER;
    if (dragImages_)
        dragImages_->DragOver(&point, *effect);
    // No current drag means that the data held none of the registered formats.
    if (drag_ == nullptr || host_ == nullptr || host_->GetFrame() == nullptr) {
        *effect = Win::DROPEFFECT_NONE;
        return Win::S_OK;
    }
    // On entry `effect` holds what the source allows at this moment, so it is passed on at each
    // move before a window decides.
    drag_->SetAllowedEffects(*effect);
    Point client = ClientPoint(point);
    Frame* const frame = host_->GetFrame();
    if (Window* const target = FindTarget(client)) {
        // OLE reports enter and leave for the host window only; moves between the windows inside
        // it are worked out here. The old window hears of the leave before the new one hears of
        // the enter.
        if (target != frame->GetDropTargets().GetDropWindow()) {
            if (Window* const previous = frame->GetDropTargets().GetDropWindow())
                previous->OnDragLeave();
            frame->GetDropTargets().SetDropWindow(target);
            target->OnDragEnter(client, *drag_);
        }
        *effect = target->OnDragOver(client, *drag_);
        return Win::S_OK;
    }
    // The pointer is over no accepting window now, so the last one is told once and forgotten
    // before files are considered.
    if (Window* const previous = frame->GetDropTargets().GetDropWindow()) {
        previous->OnDragLeave();
        frame->GetDropTargets().SetDropWindow(nullptr);
    }
    if (OffersFiles()) {
        *effect = Win::DROPEFFECT_COPY;
        host_->FileDragOver.Emit(client);
        return Win::S_OK;
    }
    *effect = Win::DROPEFFECT_NONE;
    return Win::S_OK;
}

Win::HRESULT HostWindowDropTarget::DragLeave()
{
    if (dragImages_)
        dragImages_->DragLeave();
    // Nothing was taken up on entry, so there is nobody to tell.
    if (drag_ == nullptr)
        return Win::S_OK;
    Frame* const frame = host_ != nullptr ? host_->GetFrame() : nullptr;
    if (frame != nullptr && frame->GetDropTargets().GetDropWindow() != nullptr) {
        frame->GetDropTargets().GetDropWindow()->OnDragLeave();
        frame->GetDropTargets().SetDropWindow(nullptr);
    } else if (host_ != nullptr) {
        // No window held the drag, so it was the host's own, and the listeners for file drags are
        // told instead.
        host_->FileDragLeft.Emit();
    }
    drag_.reset();
    offered_.clear();
    return Win::S_OK;
}

// Reads the paths of a file drop. They are gathered in a local list and handed over only at the
// end, so `paths` keeps its old content when anything fails.
Win::HRESULT HostWindowDropTarget::ReadDroppedFiles(Win::IDataObject* data, std::vector<String>& paths) const
{
    Win::FORMATETC format = FormatOf("FilePaths");
    Win::STGMEDIUM medium;
    const Win::HRESULT got = data->GetData(&format, &medium);
    if (Win::FAILED(got)) {
        (void)String("Can't get OLE drag and drop data: 0x%1").Arg(static_cast<uint32_t>(got), 16).ToUpper();
        return Win::E_FAIL;
    }
    if (medium.tymed != Win::TYMED_HGLOBAL || medium.hGlobal == nullptr) {
        Win::ReleaseStgMedium(&medium);
        return Win::E_FAIL;
    }
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const uint32_t count = Win::DragQueryFileA(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0);
    // One unsigned comparison covers both ends: 0 wraps to 4294967295 and is refused, 100000
    // becomes 99999 and passes, 100001 is refused.
    if (count - 1u > kMaxDroppedFiles - 1u) {
        (void)String("Invalid file count for drop operation: %1").Arg(count);
        Win::ReleaseStgMedium(&medium);
        return Win::E_FAIL;
    }
    std::vector<String> read(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The length first, so that a long path arrives whole; a block that answers another
        // length for the same path is not one to trust.
        const uint32_t length = Win::DragQueryFileW(medium.hGlobal, i, nullptr, 0);
        // The reported length leaves out the terminator, hence one more character here and in the
        // size passed below.
        std::u16string path(length + 1, u'\0');
        if (length == 0 || Win::DragQueryFileW(medium.hGlobal, i, path.data(), length + 1) != length) {
            Win::ReleaseStgMedium(&medium);
            return Win::E_FAIL;
        }
        read[i] = String::FromWide(path.c_str());
    }
    Win::ReleaseStgMedium(&medium);
    paths = std::move(read);
    return Win::S_OK;
}

Win::HRESULT HostWindowDropTarget::Drop(Win::IDataObject* data, Win::DWORD, Win::POINT point, Win::DWORD* effect)
{
    if (data == nullptr || effect == nullptr)
        return Win::E_POINTER;
    if (dragImages_)
        dragImages_->Drop(data, &point, *effect);
    Frame* const frame = host_ != nullptr ? host_->GetFrame() : nullptr;
    if (drag_ == nullptr || frame == nullptr || frame->IsInputBlocked()) {
        *effect = Win::DROPEFFECT_NONE;
        return Win::S_OK;
    }
    drag_->SetAllowedEffects(*effect);
    const Point client = ClientPoint(point);
    // The window that accepted the last enter or move gets the drop; the point is not searched
    // again.
    Window* const target = frame->GetDropTargets().GetDropWindow();
    // Files reach the host when no window holds the drag or when the window declines it, and only
    // if the host takes file drops.
    if ((target == nullptr || !target->OnDrop(client, *drag_)) && host_->AcceptsFileDrop()) {
        std::vector<String> paths;
        if (ReadDroppedFiles(data, paths) != Win::S_OK)
            return Win::E_FAIL;
        if (!paths.empty())
            host_->FilesDropped.Emit(paths);
    }
    drag_.reset();
    offered_.clear();
    frame->GetDropTargets().SetDropWindow(nullptr);
    return Win::S_OK;
}

// ---- the drop source ----

Win::HRESULT HostWindowDropSource::QueryInterface(Win::REFIID iid, void** object)
{
    return QueryOf<HostWindowDropSource, Win::IDropSource>(this, Win::IID_IDropSource, iid, object);
}

Win::ULONG HostWindowDropSource::Release()
{
    const Win::ULONG left = count_.Drop();
    if (left == 0)
        delete this;
    return left;
}

Win::HRESULT HostWindowDropSource::QueryContinueDrag(bool escapePressed, Win::DWORD keyState)
{
    // Escape is tested first, so it cancels even when the button is released at the same moment.
    if (escapePressed)
        return Win::DRAGDROP_S_CANCEL;
    if ((keyState & Win::MK_LBUTTON) == 0)
        return Win::DRAGDROP_S_DROP;
    return Win::S_OK;
}

// Offers the described texts and byte values as one drag. The callbacks run here, before the drag
// starts, so receivers get the values as they were at that moment.
void HostWindowDropSource::DoDragDrop(HostWindowDropSource* source, const DragSourceData& description)
{
    Util::COM_ptr<DataObject> data(new DataObject);
    std::set<String> names;
    for (const auto& item : description.texts)
        names.insert(item.first);
    for (const auto& item : description.bytes)
        names.insert(item.first);
    for (const String& name : names) {
        const auto text = description.texts.find(name);
        // A name in both maps is offered as text only. A missing callback gives an empty text, or
        // below an empty byte value.
        if (text != description.texts.end()) {
            data->AddBlock(name, MakeTextBlock(text->second ? text->second() : String()));
            continue;
        }
        std::vector<uint8_t> bytes;
        // The name came from one of the two maps and is not in `texts`, so `at` finds it.
        const auto& fill = description.bytes.at(name);
        if (fill)
            fill(bytes);
        data->AddBlock(name, MakeByteBlock(bytes));
    }
    // The shell's drag images are not to be had here (CoCreateInstance finds no class): the drag
    // goes without its image, as it does wherever that object is missing.
    Util::COM_ptr<Win::IUnknown> images;
    Win::CoCreateInstance(Win::CLSID_DragDropHelper, nullptr, Win::CLSCTX_INPROC_SERVER, Win::IID_IDragSourceHelper,
                          reinterpret_cast<void**>(images.Receive()));
    Win::DWORD effect = Win::DROPEFFECT_NONE;
    // Returns only when the drag has ended. Copying is the one effect offered, so a receiver
    // cannot ask for a move.
    Win::DoDragDrop(data.Get(), source, Win::DROPEFFECT_COPY, &effect);
}

void HostWindowDropSource::DragFile(HostWindowDropSource* source, const String& path)
{
    Util::COM_ptr<DataObject> data(new DataObject);
    // "FilePaths" maps to the system's file list format, so any program that accepts dropped files
    // can take this one.
    data->AddBlock("FilePaths", MakeFileListBlock({FilePath(path).NativeText()}));
    Win::DWORD effect = Win::DROPEFFECT_NONE;
    Win::DoDragDrop(data.Get(), source, Win::DROPEFFECT_COPY, &effect);
}

// ---- the data object ----

// The enumerator's class by another name: inside DataObject its own EnumFormatEtc hides it.
using FormatEnumerator = EnumFormatEtc;

DataObject::~DataObject()
{
    for (Entry& entry : entries_) {
        // Each entry owns its medium and its target device. CoTaskMemFree accepts null, which is
        // what formats made by FormatOf carry.
        Win::ReleaseStgMedium(&entry.medium);
        Win::CoTaskMemFree(entry.format.ptd);
    }
}

Win::HRESULT DataObject::QueryInterface(Win::REFIID iid, void** object)
{
    return QueryOf<DataObject, Win::IDataObject>(this, Win::IID_IDataObject, iid, object);
}

Win::ULONG DataObject::Release()
{
    const Win::ULONG left = count_.Drop();
    if (left == 0)
        delete this;
    return left;
}

// Takes over the block, which the destructor frees later. A null block, from a failed allocation,
// is skipped, so that type is simply not offered.
void DataObject::AddBlock(const String& typeName, Win::HGLOBAL block)
{
    if (block == nullptr)
        return;
    Entry entry;
    entry.format = FormatOf(typeName);
    entry.medium.tymed = Win::TYMED_HGLOBAL;
    entry.medium.hGlobal = block;
    entries_.push_back(entry);
}

DataObject::Entry* DataObject::Find(const Win::FORMATETC& format)
{
    for (Entry& entry : entries_) {
        // The first match wins, so of two entries with the same format the earlier one answers.
        if (Matches(entry.format, format))
            return &entry;
    }
    return nullptr;
}

// Gives the receiver a medium of its own, to be released with ReleaseStgMedium, while the stored
// one stays for further requests. `medium` is written only on success.
Win::HRESULT DataObject::GetData(Win::FORMATETC* format, Win::STGMEDIUM* medium)
{
    if (format == nullptr || medium == nullptr)
        return Win::E_INVALIDARG;
    Entry* const entry = Find(*format);
    if (entry == nullptr)
        return Win::DV_E_FORMATETC;
    Win::STGMEDIUM copy;
    copy.tymed = entry->medium.tymed;
    switch (entry->medium.tymed) {
    case Win::TYMED_HGLOBAL: {
        const size_t size = Win::GlobalSize(entry->medium.hGlobal);
        // The bytes are copied into a new block, because the receiver will free what it gets.
        copy.hGlobal = Win::GlobalAlloc(Win::GMEM_FIXED, size);
        if (copy.hGlobal == nullptr)
            return Win::E_OUTOFMEMORY;
        void* const target = Win::GlobalLock(copy.hGlobal);
        const void* const source = Win::GlobalLock(entry->medium.hGlobal);
        if (size != 0)
            std::memcpy(target, source, size);
        Win::GlobalUnlock(entry->medium.hGlobal);
        Win::GlobalUnlock(copy.hGlobal);
        break;
    }
    case Win::TYMED_ISTREAM:
    case Win::TYMED_ISTORAGE:
        // Streams and storages are shared, not copied; the added reference is the one the receiver
        // releases.
        copy.pstm = entry->medium.pstm;
        if (copy.pstm != nullptr)
            copy.pstm->AddRef();
        break;
    default:
        return Win::DV_E_FORMATETC;
    }
    *medium = copy;
    return Win::S_OK;
}

Win::HRESULT DataObject::QueryGetData(Win::FORMATETC* format)
{
    return format != nullptr && Find(*format) != nullptr ? Win::S_OK : Win::DV_E_FORMATETC;
}

Win::HRESULT DataObject::GetCanonicalFormatEtc(Win::FORMATETC*, Win::FORMATETC* canonical)
{
    // COM expects this field to be null even from an object that does not implement the call.
    if (canonical != nullptr)
        canonical->ptd = nullptr;
    return Win::E_NOTIMPL;
}

Win::HRESULT DataObject::SetData(Win::FORMATETC* format, Win::STGMEDIUM* medium, bool release)
{
    // Only a medium whose ownership passes to this object is accepted; one that the caller keeps
    // would have to be copied.
    if (!release)
        return Win::E_NOTIMPL;
    if (format == nullptr || medium == nullptr)
        return Win::E_INVALIDARG;
    Entry* const entry = Find(*format);
    if (entry == nullptr) {
        Entry added;
        added.format = *format;
        // The caller keeps its own target device, so the entry needs a copy that the destructor
        // can free.
        added.format.ptd = CopyDevice(format->ptd);
        added.medium = *medium;
        entries_.push_back(added);
        return Win::S_OK;
    }
    // The old medium belongs to this object and is released before the new one takes its place.
    if (entry->medium.tymed != Win::TYMED_NULL)
        Win::ReleaseStgMedium(&entry->medium);
    entry->medium = *medium;
    entry->format.tymed = medium->tymed;
    if (Win::IUnknown* const releaser = entry->medium.pUnkForRelease) {
        // A medium released through this object itself would keep it alive for ever.
        Util::COM_ptr<Win::IUnknown> identity;
        // Two interface pointers of one object may differ, but COM guarantees a single IUnknown
        // pointer, so only these can be compared. QueryOf answers IUnknown through IDataObject,
        // hence the same cast in the comparison.
        releaser->QueryInterface(Win::IID_IUnknown, reinterpret_cast<void**>(identity.Receive()));
        if (identity.Get() == static_cast<Win::IUnknown*>(static_cast<Win::IDataObject*>(this))) {
            entry->medium.pUnkForRelease = nullptr;
            // Gives back the reference that arrived with the medium; the field is already null, so
            // it will not be released again.
            releaser->Release();
        }
    }
    return Win::S_OK;
}

Win::HRESULT DataObject::EnumFormatEtc(Win::DWORD direction, Win::IEnumFORMATETC** formats)
{
    // Only the formats that can be read are listed; the formats SetData would take are not.
    if (direction != Win::DATADIR_GET)
        return Win::E_NOTIMPL;
    if (formats == nullptr)
        return Win::E_INVALIDARG;
    std::vector<Win::FORMATETC> list;
    list.reserve(entries_.size());
    // The enumerator gets a list made now, so a later SetData does not change an enumeration under
    // way.
    for (const Entry& entry : entries_)
        list.push_back(entry.format);
    *formats = new FormatEnumerator(list, 0);
    return Win::S_OK;
}

// ---- the format enumerator ----

EnumFormatEtc::EnumFormatEtc(const std::vector<Win::FORMATETC>& formats, int32_t position) : position_(position)
{
    formats_.reserve(formats.size());
    for (Win::FORMATETC format : formats) {
        // Each enumerator frees its devices in its destructor, so it must not share them with the
        // list it was given. `format` is a copy, which leaves that list as it was.
        format.ptd = CopyDevice(format.ptd);
        formats_.push_back(format);
    }
}

EnumFormatEtc::~EnumFormatEtc()
{
    for (const Win::FORMATETC& format : formats_)
        Win::CoTaskMemFree(format.ptd);
}

Win::HRESULT EnumFormatEtc::QueryInterface(Win::REFIID iid, void** object)
{
    return QueryOf<EnumFormatEtc, Win::IEnumFORMATETC>(this, Win::IID_IEnumFORMATETC, iid, object);
}

Win::ULONG EnumFormatEtc::Release()
{
    const Win::ULONG left = count_.Drop();
    if (left == 0)
        delete this;
    return left;
}

// Copies up to `count` formats from the current position and moves past them. With three left and
// five asked for, it hands out three and returns S_FALSE.
Win::HRESULT EnumFormatEtc::Next(Win::ULONG count, Win::FORMATETC* formats, Win::ULONG* fetched)
{
    Win::ULONG copied = 0;
    if (formats != nullptr) {
        while (copied < count && position_ >= 0 && static_cast<size_t>(position_) < formats_.size()) {
            formats[copied] = formats_[static_cast<size_t>(position_)];
            // The caller frees this device with CoTaskMemFree, so it gets its own copy.
            formats[copied].ptd = CopyDevice(formats_[static_cast<size_t>(position_)].ptd);
            ++copied;
            ++position_;
        }
    }
    if (fetched != nullptr)
        *fetched = copied;
    return copied == count ? Win::S_OK : Win::S_FALSE;
}

Win::HRESULT EnumFormatEtc::Skip(Win::ULONG count)
{
    // Added in 64 bits and then capped, because `count` alone can exceed what the position holds.
    const int64_t next = static_cast<int64_t>(position_) + count;
    position_ = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    // Landing just behind the last format still succeeds: of three formats, from position 1,
    // skipping 2 gives S_OK and skipping 3 gives S_FALSE.
    return static_cast<size_t>(position_) > formats_.size() ? Win::S_FALSE : Win::S_OK;
}

Win::HRESULT EnumFormatEtc::Clone(Win::IEnumFORMATETC** copy)
{
    // The clone starts at this enumerator's position and then moves on its own.
    if (copy == nullptr)
        return Win::E_INVALIDARG;
    *copy = new EnumFormatEtc(formats_, position_);
    return Win::S_OK;
}

}  // namespace UI::Native
