/*
 * Turns the text of a drop into blocks of global memory and serves them through a COM data object.
 * FilePathsOfUriList decodes each line with PathOfUri, the two block makers lay characters out in
 * memory, and MakeDroppedDataObject puts the finished blocks behind IDataObject. Ownership moves
 * the same way: a new block belongs to the caller until it is passed to the data object, which
 * frees it when the last reference goes.
 */
#include "platform/win/DroppedData.h"

#include <cctype>
#include <cstring>

#include "platform/win/Utf8.h"

namespace Win {

namespace {

// Accepts both letter cases. A character that is no hex digit gives -1, so the caller can test the
// sign of both digits. 'b' gives 98 - 97 + 10 = 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// kSkipped stands for a URI that names no local file, kMalformed for one that claims to but cannot
// be decoded. FilePathsOfUriList drops both alike.
enum class Uri { kPath, kSkipped, kMalformed };

// One URI of the list: its path when it is a local file's.
Uri PathOfUri(std::string_view uri, std::u16string& path)
{
    constexpr std::string_view kScheme = "file:";
    if (uri.size() < kScheme.size())
        return Uri::kSkipped;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(uri[i]))) != kScheme[i])
            return Uri::kSkipped;
    }
    std::string_view rest = uri.substr(kScheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // Another machine's file is no path here.
        if (!host.empty() && host != "localhost")
            return Uri::kSkipped;
        if (slash == std::string_view::npos)
            return Uri::kMalformed;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return Uri::kMalformed;
    std::string bytes;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            // A URI holds no control bytes (RFC 3986): a raw 0 would cut the path as an escaped one
            // does, and a raw line break would start another.
            if (static_cast<unsigned char>(rest[i]) < 0x20)
                return Uri::kMalformed;
            bytes.push_back(rest[i]);
            continue;
        }
        // Two characters must follow the '%'. In "/a%4" it stands at 2 and the size is 4, so 2 + 2
        // >= 4 refuses the URI before anything past the end is read.
        if (i + 2 >= rest.size())
            return Uri::kMalformed;
        const int high = HexValue(rest[i + 1]);
        const int low = HexValue(rest[i + 2]);
        if (high < 0 || low < 0)
            return Uri::kMalformed;
        // "%41" gives 4 << 4 | 1 = 0x41, an 'A'.
        const char decoded = static_cast<char>(high << 4 | low);
        // A 0 would end the path early, an escaped '/' would make another path.
        if (decoded == '\0' || decoded == '/')
            return Uri::kMalformed;
        bytes.push_back(decoded);
        // With the loop's own step this passes the '%' and both digits, so decoded text is not
        // decoded again: "%2541" becomes "%41".
        i += 2;
    }
    // UTF-8 is checked on the whole path, since one character may be spread over several escapes,
    // as in "%C3%A9".
    bool valid = true;
    path = Utf16FromUtf8(bytes, &valid);
    return valid ? Uri::kPath : Uri::kMalformed;
}

class DroppedData final : public IDataObject {
public:
    explicit DroppedData(std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks) : blocks_(std::move(blocks)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            // By COM's rule a pointer handed out carries its own reference, which the receiver
            // releases.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return count_.Add(); }
    ULONG Release() override
    {
        // The count is kept in a local because count_ no longer exists after the delete.
        const ULONG left = count_.Drop();
        if (left == 0)
            delete this;
        return left;
    }

    // The receiver gets its own copy: with pUnkForRelease null, ReleaseStgMedium frees the memory
    // itself. Handing out the held block would let it be freed twice, there and in the destructor.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format == nullptr || medium == nullptr)
            return E_INVALIDARG;
        const HGLOBAL block = Find(*format);
        if (block == nullptr)
            return DV_E_FORMATETC;
        const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(block));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        if (GlobalSize(block) != 0)
            std::memcpy(GlobalLock(copy), GlobalLock(block), GlobalSize(block));
        GlobalUnlock(block);
        GlobalUnlock(copy);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (format == nullptr)
            return E_INVALIDARG;
        return Find(*format) != nullptr ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override
    {
        if (canonical != nullptr)
            canonical->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, bool) override { return E_NOTIMPL; }
    // Formats cannot be listed, so a target has to ask for each one with QueryGetData or GetData.
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** formats) override
    {
        if (formats != nullptr)
            *formats = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IUnknown** advises) override
    {
        if (advises != nullptr)
            *advises = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Private, so the object ends through Release and cannot live on the stack.
    ~DroppedData()
    {
        for (auto& [format, block] : blocks_)
            GlobalFree(block);
    }

    HGLOBAL Find(const FORMATETC& format) const
    {
        // tymed is a bit mask, so a request for several media matches if TYMED_HGLOBAL is among
        // them. The aspect must match exactly.
        if ((format.tymed & TYMED_HGLOBAL) == 0 || format.dwAspect != DVASPECT_CONTENT)
            return nullptr;
        // If a format was given twice, the first block is the one served; the destructor still
        // frees both.
        for (const auto& [held, block] : blocks_) {
            if (held == format.cfFormat)
                return block;
        }
        return nullptr;
    }

    ReferenceCount count_;
    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks_;
};

HGLOBAL BlockOf(const void* bytes, size_t size)
{
    // Movable, zeroed and shareable, as every block handed to a drop target or a drag source is.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    if (block == nullptr)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

}  // namespace

std::optional<std::vector<std::u16string>> FilePathsOfUriList(std::string_view list)
{
    std::vector<std::u16string> paths;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // A last line without a line break gives npos; the whole rest is then taken and the loop
        // ends.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        std::u16string path;
        switch (PathOfUri(line, path)) {
        case Uri::kPath:
            paths.push_back(std::move(path));
            break;
        case Uri::kSkipped:
        case Uri::kMalformed:
            // Refused alone: the other files of the drop still arrive.
            break;
        }
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

HGLOBAL MakeDropFilesBlock(const std::vector<std::u16string>& paths)
{
    std::vector<uint8_t> bytes(sizeof(DROPFILES));
    DROPFILES header;
    // pFiles is the offset from the start of the block to the first path, and fWide marks the
    // paths as UTF-16.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = 1;
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (const std::u16string& path : paths) {
        const auto* characters = reinterpret_cast<const uint8_t*>(path.c_str());
        // The 0 that c_str() guarantees is copied too: "/a" adds 2 * (2 + 1) = 6 bytes.
        bytes.insert(bytes.end(), characters, characters + 2 * (path.size() + 1));
    }
    // The list's own terminator, and one spare character as the platform's shell leaves.
    bytes.resize(bytes.size() + 4, 0);
    return BlockOf(bytes.data(), bytes.size());
}

HGLOBAL MakeUnicodeTextBlock(std::u16string_view text)
{
    // A string_view need not end in a 0, so the text is copied into a string that does.
    const std::u16string terminated(text);
    return BlockOf(terminated.c_str(), 2 * (terminated.size() + 1));
}

IDataObject* MakeDroppedDataObject(std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks)
{
    // A block whose allocation failed may be passed in as it is. Dropping it here keeps null free
    // to mean "no such format" in Find.
    std::erase_if(blocks, [](const std::pair<CLIPFORMAT, HGLOBAL>& block) { return block.second == nullptr; });
    return new DroppedData(std::move(blocks));
}

}  // namespace Win
