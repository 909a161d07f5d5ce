/*
 * Resolves a font family to an installed file through fontconfig, takes the shared face for it
 * from the canvas's cache, and measures text with a size object of its own on that face. The
 * constructor does the lookup and computes the metrics once; MeasureString later reactivates the
 * private size before touching the face. The process-wide service is a separate flag with two
 * counters, which constructing or destroying a renderer does not change. Drawing leaves the
 * position and text unused and returns an empty rectangle.
 */
#include "ui/graphics/SystemFontStandIn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "platform/registry/MachineStore.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"

namespace UI {

namespace {

// The counts change only together with running, so starts minus stops is 1 while it runs and 0
// otherwise.
struct ServiceState {
    bool running = false;
    uint32_t starts = 0;
    uint32_t stops = 0;
};

ServiceState& Service()
{
    static ServiceState state;
    return state;
}

// What the system renderer measures with: the family's own name, or its free stand-in.
std::string FreeFamilyOf(const String& family)
{
    const std::string wanted = Registry::AsciiUpper(family.Bytes());
    for (const Registry::FamilyAlias& alias : Registry::FamilyAliases()) {
        // The comparison ignores ASCII case and the first matching alias wins. Without one the
        // name is returned in its own spelling.
        if (Registry::AsciiUpper(alias.windowsFamily) == wanted)
            return alias.freeFamily;
    }
    return family.Bytes();
}

int32_t CeilPlusOne(double units, double size, double em)
{
    // A whole result still gains the extra pixel: 1024 units at size 16 and 2048 per em give 8 + 1
    // = 9, and 1900 units give ceil(14.84) + 1 = 16.
    return static_cast<int32_t>(std::ceil(units * size / em)) + 1;
}

}  // namespace

// Starts are not nested: a second call while running does nothing, and a single Shutdown then
// stops the service. Counting the live fonts is therefore up to the caller.
void SystemFontStandIn::Startup()
{
    ServiceState& service = Service();
    if (!service.running) {
        service.running = true;
        ++service.starts;
    }
}

void SystemFontStandIn::Shutdown()
{
    ServiceState& service = Service();
    if (service.running) {
        service.running = false;
        ++service.stops;
    }
}

bool SystemFontStandIn::IsRunning()
{
    return Service().running;
}

uint32_t SystemFontStandIn::GetStartCount()
{
    return Service().starts;
}

uint32_t SystemFontStandIn::GetStopCount()
{
    return Service().stops;
}

String MatchFontFamily(const String& family, bool bold, bool italic)
{
    if (family.IsEmpty())
        return String();
    const std::string freeFamily = FreeFamilyOf(family);
    // Loaded afresh on every call with a non-empty family, which makes a lookup costly; results
    // are worth keeping.
    FcConfig* const config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return String();
    FcPattern* const wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(freeFamily.c_str()));
    FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must precede FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* const match = FcFontMatch(config, wanted, &result);
    FcPatternDestroy(wanted);
    String file;
    if (match != nullptr) {
        // fontconfig offers some face for any family; an unknown family must fall back visibly.
        FcChar8* matchedFamily = nullptr;
        // Both pointers refer to memory of the match pattern, so they are used only before it is
        // destroyed.
        FcChar8* path = nullptr;
        // Only the first family name of the match is compared, ignoring ASCII case. A generic name
        // such as "sans-serif" therefore gives an empty result when fontconfig answers with a face
        // named otherwise.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            Registry::AsciiUpper(reinterpret_cast<const char*>(matchedFamily)) == Registry::AsciiUpper(freeFamily) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
            file = String(reinterpret_cast<const char*>(path));
        FcPatternDestroy(match);
    }
    // A configuration of our own, destroyed at once: the process keeps no fontconfig state.
    FcConfigDestroy(config);
    return file;
}

// With a null canvas, or when no family opens, there is no face, the metrics stay 1 and
// MeasureString returns 0.
SystemFontStandIn::SystemFontStandIn(Canvas* canvas, const FontDescription& description) : size_(description.size)
{
    if (canvas == nullptr)
        return;
    // Only fontFile varies from try to try; the caller's description is not modified.
    FontDescription resolved = description;
    for (const String& family : {description.family, description.fallbackFamily, String("Arial")}) {
        resolved.fontFile = MatchFontFamily(family, description.bold, description.italic);
        // An empty fallback family ends up here too, since MatchFontFamily returns an empty file
        // for it, and the search moves on to "Arial".
        if (resolved.fontFile.IsEmpty())
            continue;
        face_ = canvas->GetFontFaceCache().GetFace(resolved, 0);
        if (face_) {
            fontFile_ = resolved.fontFile;
            break;
        }
    }
    if (!face_)
        return;
    FreeTypeFaceHandle face(*face_);
    // Without a size of its own the renderer would have to resize the shared face for its other
    // users, so a failure gives the face up.
    if (FT_New_Size(*face, &sizeObject_) != 0) {
        sizeObject_ = nullptr;
        face_.reset();
        return;
    }
    const double em = (*face)->units_per_EM;
    // The face is kept and can still measure, but the metrics stay 1.
    if (em <= 0)
        return;
    // The cell ascent and descent are the Windows metrics of the OS/2 table where it has them.
    double cellAscent = (*face)->ascender;
    // FreeType's descender is negative below the baseline; it is turned positive to match
    // usWinDescent.
    double cellDescent = -static_cast<double>((*face)->descender);
    // FreeType marks an OS/2 table the font does not have with version 0xFFFF; the ascender and
    // descender above then stand.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(*face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    ascent_ = CeilPlusOne(cellAscent, size_, em);
    descent_ = CeilPlusOne(cellDescent, size_, em);
    height_ = std::max(1, ascent_ + descent_);
}

SystemFontStandIn::~SystemFontStandIn()
{
    // The size must go while face_ still holds the face, because FreeType frees a face's sizes
    // along with it. Members are destroyed after this body, which gives that order.
    if (face_ && sizeObject_ != nullptr) {
        FreeTypeFaceHandle face(*face_);
        FT_Done_Size(sizeObject_);
    }
}

int32_t SystemFontStandIn::MeasureString(const String& text) const
{
    if (!face_ || text.IsEmpty())
        return 0;
    const String::Wide wide = text.ToWide();
    FreeTypeFaceHandle face(*face_);
    // FT_Set_Char_Size changes whichever size is active, so ours must be activated first or
    // another font's size on the shared face would be altered. Ours is still active on return.
    FT_Activate_Size(sizeObject_);
    if (FT_Set_Char_Size(*face, 0, static_cast<FT_F26Dot6>(std::lround(size_ * 64)), 72, 72) != 0)
        return 0;
    int64_t advance = 0;
    for (const char16_t* unit = wide.get(); unit != nullptr && *unit != u'\0'; ++unit) {
        const FT_UInt index = FT_Get_Char_Index(*face, *unit);
        // Unhinted advances keep their fractions in 1/64 pixel. No kerning is added, and a glyph
        // that fails to load counts as 0.
        if (FT_Load_Glyph(*face, index, FT_LOAD_NO_HINTING) == 0)
            advance += (*face)->glyph->advance.x;
    }
    // Rounds up to whole pixels: 832 gives 13, 833 gives 14.
    return static_cast<int32_t>((advance + 63) / 64);
}

Rect SystemFontStandIn::DrawText(const Point&, const String&) const
{
    // The right and bottom edges lie before the left and top, which makes the rectangle empty: no
    // area was drawn.
    return Rect(0, -1, 0, -1);
}

}  // namespace UI
