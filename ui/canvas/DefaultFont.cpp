#include "ui/canvas/DefaultFont.h"

#include "controller/PropertySerializer.h"
#include "ui/canvas/EnumPropertyType.h"

namespace UI {

const std::vector<String>& DefaultFontNames()
{
    static const std::vector<String> names = {
        "DEFAULTFONT_NORMAL",
        "DEFAULTFONT_SMALL",
        "DEFAULTFONT_SMALLER",
        "DEFAULTFONT_TINY",
        "DEFAULTFONT_LARGE",
        "DEFAULTFONT_LARGER",
        "DEFAULTFONT_EVEN_LARGER",
        "DEFAULTFONT_HUGE",
        "DEFAULTFONT_SUPER_HUGE",
        "DEFAULTFONT_NORMAL_ITALIC",
        "DEFAULTFONT_NORMAL_BOLD",
        "DEFAULTFONT_LARGER_BOLD",
        "DEFAULTFONT_NORMAL_UNDERLINE",
        "DEFAULTFONT_NARROW",
        "DEFAULTFONT_UNICODE",
        "DEFAULTFONT_UNICODE_ITALIC",
        "DEFAULTFONT_MONOSPACE",
    };
    return names;
}

bool RegisterDefaultFontType(Util::PropertySerializer& registry)
{
    // Read without regard to letter case, as every enumeration type of the controls.
    return RegisterCaselessEnumType<DefaultFont>(registry, kDefaultFontTypeName, DefaultFontNames());
}

}  // namespace UI
