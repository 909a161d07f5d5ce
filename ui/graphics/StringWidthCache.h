#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "ui/core/FontDescription.h"

namespace UI {

class Canvas;

// The measured widths of texts by font and display scale, kept between openings of the editor in
// "stringCache.dat" in the cache folder. The widths depend on the font files, so the file records
// a stamp of every font file used and a saved table counts only while all of them are unchanged.
// The table is bounded by an estimate of its memory; the entries that saved the least work go
// first. UI thread only.
class StringWidthCache {
public:
    static constexpr const char* kFileName = "stringCache.dat";
    static constexpr uint32_t kMagic = 0x34134132;
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kEntryBytes = 224;  // the size estimate of one entry
    static constexpr uint32_t kGrowLimitKiB = 1024;
    static constexpr uint32_t kSaveLimitKiB = 512;
    static constexpr uint32_t kMaxStringBytes = 200000;  // a longer text in the file is damage
    static constexpr int32_t kMaxWidth = 65535;          // a wider (or negative) width is damage

    // fontFile, fallbackFamily, kerning and the AGG values take no part: descriptions that differ
    // only there share entries.
    struct Key {
        String text;
        FontDescription description;
        float scale = 1;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };
    struct Value {
        int32_t width = 0;  // pixels at scale 1
        uint32_t hits = 0;
    };
    using Entries = std::map<Key, Value, KeyLess>;

    // [ui-thread] Empty; persistent caches load with Load and save when destroyed.
    StringWidthCache(Canvas* canvas, FilePath folder, bool persistent);
    ~StringWidthCache();
    StringWidthCache(const StringWidthCache&) = delete;
    StringWidthCache& operator=(const StringWidthCache&) = delete;

    // [ui-thread] Reads the file; a missing or foreign file or a changed font file load nothing,
    // and so does damage anywhere (a cut entry, a text too long, a width out of 0..65535, bytes
    // past the last entry), silently.
    void Load();
    // [ui-thread] Load's reading of the file's content, whatever the persistence.
    void LoadBytes(std::span<const uint8_t> bytes);
    // [ui-thread] Trims to the save limit and writes the file whole; failures are silent and leave
    // the previous file.
    void Save();
    // [ui-thread] The recorded width; a hit counts towards the entry's priority.
    std::optional<int32_t> Lookup(const String& text, const FontDescription& description, float scale);
    // [ui-thread] Records a measured width of 0..65535: only for a non-empty text of a font with a
    // file (or of the system renderer, 1).
    void Insert(const String& text, const FontDescription& description, float scale, int32_t width);
    // [ui-thread] When the estimate exceeds limitBytes, removes targetBytes / 224 entries of lowest
    // priority (width + 1) × hits.
    void Trim(uint32_t limitBytes, uint32_t targetBytes);
    // [ui-thread] Every recorded font file exists with its recorded stamp.
    bool FontFilesUnchanged() const;
    void RecordFontFile(const FontDescription& description);

    // [any-thread] The low 32 bits of the file's modification time; 0 when it cannot be had.
    static uint32_t FontFileStamp(const String& nativePath);

    Canvas* GetCanvas() const { return canvas_; }
    const Entries& GetEntries() const { return entries_; }
    const std::map<String, uint32_t>& GetFontFiles() const { return fontFiles_; }
    // The file's path: the folder in directory form followed by the file name.
    String FilePathText() const;

private:
    static bool FontFilesUnchanged(const std::map<String, uint32_t>& fontFiles);

    Canvas* canvas_;
    FilePath folder_;
    bool persistent_;
    Entries entries_;
    std::map<String, uint32_t> fontFiles_;  // native path → stamp, byte-wise
    uint32_t growLimitKiB_ = kGrowLimitKiB;
    uint32_t saveLimitKiB_ = kSaveLimitKiB;
};

}  // namespace UI
