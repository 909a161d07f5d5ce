/*
 * Remembers text widths in a sorted table keyed by text, font description and scale, and can carry
 * that table between runs in one binary file. Lookup and Insert work on the entries in memory;
 * Insert also records a stamp for the font file in use, and a loaded table is accepted only while
 * its stamps still match. Load fills the table through LoadBytes, and Save, which the destructor
 * also calls, writes the layout LoadBytes reads. Insert and Save both pass through Trim, which
 * ranks entries by width and by the hits counted since they entered memory.
 */
#include "ui/graphics/StringWidthCache.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "QxBase/Util/File.h"
#include "QxBase/Util/LittleEndian.h"

namespace UI {
namespace {

// Thrown when the file ends early, goes on past its last entry or holds an impossible value.
struct Damaged {};

// Walks the bytes from front to back with a single position. Each read goes through Take, so one
// that would run past the end throws Damaged before the position moves.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint32_t Word()
    {
        const std::span<const uint8_t> raw = Take(4);
        return Util::LittleEndian::ReadPartial<uint32_t>(raw);
    }
    int32_t Int() { return static_cast<int32_t>(Word()); }
    float Float() { return std::bit_cast<float>(Word()); }
    bool Bool() { return Take(1)[0] != 0; }
    String Text()
    {
        const uint32_t count = Word();
        // A length over the limit counts as damage even when that many bytes do follow.
        if (count > StringWidthCache::kMaxStringBytes)
            throw Damaged{};
        if (count == 0)
            return String();
        const std::span<const uint8_t> raw = Take(count);
        return String(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()));
    }

    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> Take(std::size_t count)
    {
        // at_ stays at or below the size, so the subtraction cannot wrap. With 10 bytes and at_ at
        // 8, Take(4) finds 2 left and throws.
        if (bytes_.size() - at_ < count)
            throw Damaged{};
        const std::span<const uint8_t> raw = bytes_.subspan(at_, count);
        at_ += count;
        return raw;
    }

    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

void PutWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    Util::LittleEndian::Append(bytes, value);
}

// Length first, then the bytes without a terminator, as Reader::Text expects: a three-byte text
// takes seven bytes.
void PutText(std::vector<uint8_t>& bytes, const String& text)
{
    PutWord(bytes, static_cast<uint32_t>(text.Bytes().size()));
    bytes.insert(bytes.end(), text.Bytes().begin(), text.Bytes().end());
}

void PutBool(std::vector<uint8_t>& bytes, bool value)
{
    bytes.push_back(value ? 1 : 0);
}

String NativeFontFile(const FontDescription& description)
{
    return description.fontFile.IsEmpty() ? String() : FilePath(description.fontFile).NativeText();
}

// Texts compare as the zero-terminated byte strings they are, a null text as an empty one.
int CompareTerminated(const String& a, const String& b)
{
    return std::strcmp(a.CString(), b.CString());
}

}  // namespace

// This order decides which keys are the same, the sequence in the saved file and how Trim breaks
// ties. Texts run backwards, "b" before "a". A field not compared here, such as the fallback
// family, does not tell two keys apart.
bool StringWidthCache::KeyLess::operator()(const Key& a, const Key& b) const
{
    if (const int order = CompareTerminated(a.text, b.text); order != 0)
        return order > 0;
    const FontDescription& x = a.description;
    const FontDescription& y = b.description;
    // Keys with a face index come before keys without one. Two indexes compare as unsigned, larger
    // first, so -1 counts as 4294967295 and precedes 0.
    if (x.faceIndex.has_value() != y.faceIndex.has_value())
        return x.faceIndex.has_value();
    if (x.faceIndex && *x.faceIndex != *y.faceIndex)
        return static_cast<uint32_t>(*x.faceIndex) > static_cast<uint32_t>(*y.faceIndex);
    if (a.scale != b.scale)
        return a.scale > b.scale;
    if (x.family.Bytes() != y.family.Bytes())
        return x.family < y.family;
    return std::tie(x.size, x.renderer, x.antialias, x.renderMode, x.autoHint, x.reservedFlag, x.bold, x.italic,
                    x.underline) < std::tie(y.size, y.renderer, y.antialias, y.renderMode, y.autoHint, y.reservedFlag,
                                            y.bold, y.italic, y.underline);
}

StringWidthCache::StringWidthCache(Canvas* canvas, FilePath folder, bool persistent)
    : canvas_(canvas), folder_(std::move(folder)), persistent_(persistent)
{
}

StringWidthCache::~StringWidthCache()
{
    Save();
}

String StringWidthCache::FilePathText() const
{
    const std::string& folder = folder_.Text().Bytes();
    // A folder "cache" gains a slash before the file name, while "cache/" keeps its own. Load and
    // Save turn an empty folder away before asking for this path.
    const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder_.Text() + (separated ? "" : "/") + kFileName;
}

// The result is 0 both for an empty path and for a time that could not be read; otherwise it is
// the low 32 bits of the modification time, good for equality tests but not for ordering.
uint32_t StringWidthCache::FontFileStamp(const String& nativePath)
{
    if (nativePath.IsEmpty())
        return 0;
    const auto times = Util::File(FilePath(nativePath)).GetFileTime();
    return times ? static_cast<uint32_t>(times.Value().modified) : 0;
}

bool StringWidthCache::FontFilesUnchanged() const
{
    return FontFilesUnchanged(fontFiles_);
}

bool StringWidthCache::FontFilesUnchanged(const std::map<String, uint32_t>& fontFiles)
{
    // Existence is asked separately because a stamp of 0 may have been recorded for an unreadable
    // time, and a missing file could then seem to match. An empty map counts as unchanged.
    for (const auto& [path, stamp] : fontFiles)
        if (!Util::File(FilePath(path)).Exists() || FontFileStamp(path) != stamp)
            return false;
    return true;
}

void StringWidthCache::RecordFontFile(const FontDescription& description)
{
    const String path = NativeFontFile(description);
    // The first stamp recorded for a path stays. If the font file changes while the program runs,
    // the saved stamp is the older one and the next load rejects the table.
    if (!path.IsEmpty() && fontFiles_.find(path) == fontFiles_.end())
        fontFiles_.emplace(path, FontFileStamp(path));
}

// Belongs before the first Insert, because a successful load replaces the recorded stamps, whereas
// the entries are merged.
void StringWidthCache::Load()
{
    if (!persistent_ || folder_.IsEmpty() || !FilePath::FromDirectoryText(folder_.Text()).DirectoryExists())
        return;
    const std::optional<Util::File::Contents> contents = Util::File::ReadWholeFile(FilePath(FilePathText()));
    if (contents)
        LoadBytes(contents->bytes);
}

void StringWidthCache::LoadBytes(std::span<const uint8_t> bytes)
{
    // Read whole before anything is taken: a file damaged anywhere is no table at all, as if it
    // were missing, rather than the part before the damage.
    std::map<String, uint32_t> fontFiles;
    Entries entries;
    try {
        Reader in(bytes);
        // The operands of || run left to right, so the magic is read before the version. A
        // mismatch in either leaves the cache as it was.
        if (in.Word() != kMagic || in.Word() != kVersion)
            return;
        for (uint32_t count = in.Word(); count > 0; --count) {
            String path = in.Text();
            const uint32_t stamp = in.Word();
            fontFiles[std::move(path)] = stamp;
        }
        // One changed or missing font file rejects the whole table, since the entries do not say
        // which file they were measured with.
        if (!FontFilesUnchanged(fontFiles)) {
            fontFiles_.clear();
            return;
        }
        // These reads must mirror the writes in Save field by field. Nothing is reserved from the
        // count, so a damaged, huge one simply runs until Take throws.
        for (uint32_t count = in.Word(); count > 0; --count) {
            Key key;
            key.text = in.Text();
            key.scale = in.Float();
            if (in.Bool())
                key.description.faceIndex = in.Int();
            key.description.family = in.Text();
            key.description.fallbackFamily = in.Text();
            key.description.size = in.Float();
            key.description.renderer = in.Int();
            key.description.antialias = in.Int();
            key.description.renderMode = in.Int();
            key.description.autoHint = in.Bool();
            key.description.reservedFlag = in.Bool();
            key.description.bold = in.Bool();
            key.description.italic = in.Bool();
            key.description.underline = in.Bool();
            const int32_t width = in.Int();
            // No text measures wider; a NaN would break the key order the table relies on.
            if (width < 0 || width > kMaxWidth || !std::isfinite(key.scale) || !std::isfinite(key.description.size))
                throw Damaged{};
            // Hits are not stored in the file, so a loaded entry starts again at 0.
            entries.emplace(std::move(key), Value{width, 0});
        }
        // Bytes after the last entry mean a count that was damaged.
        if (!in.AtEnd())
            throw Damaged{};
    } catch (const Damaged&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    fontFiles_ = std::move(fontFiles);
    // A key already present keeps its value.
    entries_.merge(entries);
}

void StringWidthCache::Save()
{
    if (!persistent_)
        return;
    Trim(saveLimitKiB_ * 1024, saveLimitKiB_ * 1024);
    try {
        const FilePath folder = FilePath::FromDirectoryText(folder_.Text());
        if (folder_.IsEmpty() || (!folder.DirectoryExists() && !folder.Create(true)))
            return;

        std::vector<uint8_t> bytes;
        PutWord(bytes, kMagic);
        PutWord(bytes, kVersion);
        PutWord(bytes, static_cast<uint32_t>(fontFiles_.size()));
        for (const auto& [path, stamp] : fontFiles_) {
            PutText(bytes, path);
            PutWord(bytes, stamp);
        }
        PutWord(bytes, static_cast<uint32_t>(entries_.size()));
        for (const auto& [key, value] : entries_) {
            PutText(bytes, key.text);
            PutWord(bytes, std::bit_cast<uint32_t>(key.scale));
            PutBool(bytes, key.description.faceIndex.has_value());
            if (key.description.faceIndex)
                PutWord(bytes, static_cast<uint32_t>(*key.description.faceIndex));
            PutText(bytes, key.description.family);
            PutText(bytes, key.description.fallbackFamily);
            PutWord(bytes, std::bit_cast<uint32_t>(key.description.size));
            PutWord(bytes, static_cast<uint32_t>(key.description.renderer));
            PutWord(bytes, static_cast<uint32_t>(key.description.antialias));
            PutWord(bytes, static_cast<uint32_t>(key.description.renderMode));
            for (bool flag : {key.description.autoHint, key.description.reservedFlag, key.description.bold,
                              key.description.italic, key.description.underline})
                PutBool(bytes, flag);
            PutWord(bytes, static_cast<uint32_t>(value.width));
        }

        // Written beside the file and renamed over it, so that a failed or interrupted save leaves
        // the previous table rather than a truncated one.
        const std::string path = FilePath(FilePathText()).NativeText().Bytes();
        const std::string temporary = path + ".tmp";
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (out == nullptr)
            return;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // Closing flushes the buffered bytes, so a full disk may show up only here; the result
        // counts as much as that of fwrite.
        const bool closed = std::fclose(out) == 0;
        // The rename is tried only after a complete write and close; whichever step fails, the
        // temporary file is removed.
        if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
            ::unlink(temporary.c_str());
    } catch (const std::bad_alloc&) {
    }
}

std::optional<int32_t> StringWidthCache::Lookup(const String& text, const FontDescription& description, float scale)
{
    const auto found = entries_.find(Key{text, description, scale});
    if (found == entries_.end())
        return std::nullopt;
    // Trim weighs this count, so a lookup that finds its entry also protects it from removal.
    ++found->second.hits;
    return found->second.width;
}

void StringWidthCache::Insert(const String& text, const FontDescription& description, float scale, int32_t width)
{
    // A width the file may not hold would make the whole saved table unreadable.
    if (text.IsEmpty() || (NativeFontFile(description).IsEmpty() && description.renderer != 1) || width < 0 ||
        width > kMaxWidth)
        return;
    Key key{text, description, scale};
    if (const auto found = entries_.find(key); found != entries_.end()) {
        // The stored width stays and the one passed in is ignored; the call counts as a hit.
        ++found->second.hits;
        return;
    }
    RecordFontFile(description);
    entries_.emplace(std::move(key), Value{width, 0});
    // Room for half the limit is freed at once, so that not every later Insert has to sort. If the
    // limit holds exactly 1000 entries, the 1001st causes 500 to go. The new entry has no hits yet
    // and may be among them.
    Trim(growLimitKiB_ * 1024, growLimitKiB_ * 1024 / 2);
}

void StringWidthCache::Trim(uint32_t limitBytes, uint32_t targetBytes)
{
    // Size is reckoned at a fixed kEntryBytes per entry, whatever the length of its text. The
    // 64-bit product keeps a large table from wrapping below the limit.
    if (limitBytes < targetBytes || static_cast<uint64_t>(entries_.size()) * kEntryBytes <= limitBytes)
        return;
    std::vector<Entries::iterator> order;
    order.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        order.push_back(it);
    // Ties keep key order: the vector starts in key order and the sort is stable.
    auto priority = [](Entries::iterator it) {
        // Width 49 with 2 hits gives 50 * 2 = 100. The added 1 lets hits count for zero-width
        // texts too, and an entry without hits ranks at 0 however wide it is.
        return (static_cast<uint32_t>(it->second.width) + 1u) * it->second.hits;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](Entries::iterator a, Entries::iterator b) { return priority(a) < priority(b); });
    const std::size_t count = std::min<std::size_t>(targetBytes / kEntryBytes, order.size());
    // Erasing from a map leaves the iterators to its other elements valid, so the rest of the
    // order can still be used.
    for (std::size_t i = 0; i < count; ++i)
        entries_.erase(order[i]);
}

}  // namespace UI
