#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"

namespace Brisvel {

class FontFace;

// Generic families stand for a platform face: serif, sans-serif, fixed-pitch.
enum class GenericFontFamily : int { Serif = 0, SansSerif = 1, FixedPitch = 2 };

// A family entry that names an installed family.
struct FontFamilyName {
    std::string name;
    bool operator==(const FontFamilyName&) const = default;
};

// A family entry that names a font file in the embedded resource archive
// ("UI/fonts/Roboto-Regular.ttf").
struct FontResourceFile {
    std::string path;
    bool operator==(const FontResourceFile&) const = default;
};

// A font request as a plain value: family entries tried in order, a size in points and a style.
// Views and properties copy it freely; turning it into a drawable face happens only when a view
// draws with it, so making one loads nothing and cannot fail.
class Typeface {
public:
    using FamilyEntry = std::variant<GenericFontFamily, FontFamilyName, FontResourceFile>;

    static constexpr float kDefaultSize = 12.0f;
    // Weight 0 normal, 1 bold; slant 0 upright, 1 italic.
    static constexpr int kNormalWeight = 0;
    static constexpr int kUpright = 0;

    // One entry: the generic sans-serif family, at the default size.
    Typeface();
    Typeface(FamilyEntry family, float size);
    Typeface(std::vector<FamilyEntry> families, float size);

    const std::vector<FamilyEntry>& GetFamilies() const { return families_; }
    float GetSize() const { return size_; }
    int GetWeight() const { return weight_; }
    int GetSlant() const { return slant_; }
    void SetWeight(int weight) { weight_ = weight; }
    void SetSlant(int slant) { slant_ = slant; }

    // [ui-thread] The face of the first entry that can be made: installed families through the
    // machine's alias table, font files from the resource archive. When none can, Arial (normal,
    // upright); null only when even that is missing. Faces are shared while anyone holds them.
    std::shared_ptr<const FontFace> ResolveSkTypeface() const;

    bool operator==(const Typeface&) const = default;

    // [ui-thread] Every face open now, that is held by someone. Whoever keeps them keeps them
    // open past their last user: cairo finds the fonts it scaled, glyph caches and all, again
    // only for the same face, and keeps those of a face it dropped among its recently used ones,
    // so that a face reopened for every editor leaves another set each time.
    static std::vector<std::shared_ptr<const FontFace>> OpenFaces();

    // [any-thread] The installed family an entry stands for: a named family's name; "Times New
    // Roman" for the serif family, "Courier" for fixed-pitch and "Arial" for any other generic
    // value. A font file names no family: null.
    static String FamilyName(const FamilyEntry& family);

private:
    std::vector<FamilyEntry> families_;
    float size_ = kDefaultSize;
    int weight_ = kNormalWeight;
    int slant_ = kUpright;
};

}  // namespace Brisvel
