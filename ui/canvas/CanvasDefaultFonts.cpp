// The canvas's default fonts: the faces every classic control names by a DefaultFont id.

#include <array>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"

namespace UI {

namespace {

struct DefaultFontRow {
    DefaultFont id;
    const char* family;
    const char* fallbackFamily;  // null: none
    float size;
    bool bold;
    bool italic;
    bool underline;
    bool antialiased;
    bool forcedAutoHint;
};

// The families are the target platform's names; the installed-fonts list maps them to the faces
// this machine has ("Arial" to Liberation Sans, "Arial Unicode MS" to DejaVu Sans, "Consolas" to
// Liberation Mono). Narrow is plain Arial 12 on purpose: layouts that ask for it look like Large.
constexpr std::array<DefaultFontRow, 17> kDefaultFonts{{
    {DEFAULTFONT_NORMAL, "Arial", nullptr, 11, false, false, false, true, false},
    {DEFAULTFONT_SMALL, "Arial", nullptr, 10, false, false, false, true, false},
    {DEFAULTFONT_SMALLER, "Arial", nullptr, 9, false, false, false, true, false},
    // The one size small enough that the face's own hints blur it: the auto-hinter keeps it crisp.
    {DEFAULTFONT_TINY, "Arial", nullptr, 8, false, false, false, true, true},
    {DEFAULTFONT_LARGE, "Arial", nullptr, 12, false, false, false, true, false},
    {DEFAULTFONT_LARGER, "Arial", nullptr, 14, false, false, false, true, false},
    {DEFAULTFONT_EVEN_LARGER, "Arial", nullptr, 17, false, false, false, true, false},
    {DEFAULTFONT_HUGE, "Arial", nullptr, 21, false, false, false, true, false},
    {DEFAULTFONT_SUPER_HUGE, "Arial", nullptr, 35, false, false, false, true, false},
    {DEFAULTFONT_NORMAL_ITALIC, "Arial", nullptr, 11, false, true, false, true, false},
    {DEFAULTFONT_NORMAL_BOLD, "Arial", nullptr, 11, true, false, false, true, false},
    {DEFAULTFONT_LARGER_BOLD, "Arial", nullptr, 14, true, false, false, true, false},
    // Hyperlinks: the underline stays one crisp pixel row only without anti-aliasing.
    {DEFAULTFONT_NORMAL_UNDERLINE, "Arial", nullptr, 11, false, false, true, false, false},
    {DEFAULTFONT_NARROW, "Arial", nullptr, 12, false, false, false, true, false},
    {DEFAULTFONT_UNICODE, "Arial Unicode MS", "Arial", 11, false, false, false, true, false},
    {DEFAULTFONT_UNICODE_ITALIC, "Arial Unicode MS", "Arial", 11, false, true, false, true, false},
    {DEFAULTFONT_MONOSPACE, "Consolas", nullptr, 14, false, false, false, true, false},
}};

FontDescription DescriptionOf(const DefaultFontRow& row)
{
    FontDescription description(String(""), 12.0f);
    description.family = row.family;
    if (row.fallbackFamily != nullptr)
        description.fallbackFamily = row.fallbackFamily;
    description.size = row.size;
    description.bold = row.bold;
    description.italic = row.italic;
    description.underline = row.underline;
    description.antialias = row.antialiased ? 1 : 0;
    description.autoHint = row.forcedAutoHint;
    description.kerning = true;
    return description;
}

}  // namespace

void Canvas::InstallDefaultFonts()
{
    // A type an earlier user of the registry made stays: properties already read through it keep
    // their meaning.
    RegisterDefaultFontType(GetPropertyTypeRegistry());
    for (const DefaultFontRow& row : kDefaultFonts)
        CreateFont(row.id, DescriptionOf(row));
}

}  // namespace UI
