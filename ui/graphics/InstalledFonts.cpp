#include "ui/graphics/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

namespace UI {
namespace {

using Registry::InstalledFace;

std::string Text(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

int Integer(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool HasFamily(FcPattern* pattern, const std::string& family)
{
    const std::string wanted = Registry::AsciiUpper(family);
    for (int i = 0;; ++i) {
        const std::string name = Text(pattern, FC_FAMILY, i);
        if (name.empty())
            return false;
        if (Registry::AsciiUpper(name) == wanted)
            return true;
    }
}

bool IsBold(int weight)
{
    return weight >= FC_WEIGHT_DEMIBOLD;
}

// fontconfig's configuration makes up a missing bold or italic from the regular face, marking the
// match with emboldening or a slanting matrix (and the asked-for weight or slant).
bool IsSynthesised(FcPattern* match)
{
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    return (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) ||
           (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr &&
            (matrix->xy != 0 || matrix->yx != 0));
}

// Only the four styles the list names: a light, medium or black face would take a plain or bold
// name that belongs to another file.
bool IsListedWeight(int weight)
{
    return (weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_REGULAR) || weight == FC_WEIGHT_BOLD;
}

InstalledFace FaceOf(FcPattern* pattern, const std::string& family)
{
    InstalledFace face;
    face.family = family;
    face.bold = IsBold(Integer(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
    face.italic = Integer(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    face.openType = Text(pattern, FC_FONTFORMAT) == "CFF";
    face.path = Text(pattern, FC_FILE);
    return face;
}

void AddAliasFaces(FcConfig* config, std::vector<InstalledFace>& faces)
{
    for (const Registry::FamilyAlias& alias : Registry::FamilyAliases()) {
        for (int style = 0; style < 4; ++style) {
            const bool bold = (style & 1) != 0;
            const bool italic = (style & 2) != 0;
            FcPattern* wanted = FcPatternCreate();
            FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias.freeFamily));
            FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(wanted, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute(config, wanted, FcMatchPattern);
            FcDefaultSubstitute(wanted);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, wanted, &result);
            FcPatternDestroy(wanted);
            if (match == nullptr)
                continue;
            // fontconfig answers some face for any request; only the family's own face of the
            // asked style is listed.
            InstalledFace face = FaceOf(match, alias.windowsFamily);
            if (HasFamily(match, alias.freeFamily) && !IsSynthesised(match) && face.bold == bold &&
                face.italic == italic && !face.path.empty())
                faces.push_back(std::move(face));
            FcPatternDestroy(match);
        }
    }
}

void AddOwnFaces(FcConfig* config, std::vector<InstalledFace>& faces)
{
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (set == nullptr)
        return;
    std::vector<InstalledFace> own;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* pattern = set->fonts[i];
        // A value names a file, not a face inside it: later faces of a collection are not listed.
        if (Integer(pattern, FC_INDEX, 0) != 0 || Integer(pattern, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL ||
            !IsListedWeight(Integer(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)))
            continue;
        const std::string family = Text(pattern, FC_FAMILY);
        InstalledFace face = FaceOf(pattern, family);
        if (!family.empty() && !face.path.empty())
            own.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
    // fontconfig lists in no stated order; by path the list is the same on every run.
    std::stable_sort(own.begin(), own.end(),
                     [](const InstalledFace& a, const InstalledFace& b) { return a.path < b.path; });
    faces.insert(faces.end(), own.begin(), own.end());
}

}  // namespace

std::vector<InstalledFace> QueryInstalledFaces()
{
    std::vector<InstalledFace> faces;
    // A configuration of our own, destroyed at once: the process keeps no fontconfig state.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return faces;
    AddAliasFaces(config, faces);
    AddOwnFaces(config, faces);
    FcConfigDestroy(config);
    return faces;
}

void RegisterInstalledFonts()
{
    Registry::SetInstalledFaceQuery(&QueryInstalledFaces);
}

}  // namespace UI
