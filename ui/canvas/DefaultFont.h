#pragma once

#include <vector>

#include "QxBase/Util/String.h"

namespace Util {
class PropertySerializer;
}

namespace UI {

// The canvas's default fonts by their place in the default font-name table: the value is the
// font id. Layouts name them in "Font" properties.
enum DefaultFont : int {
    DEFAULTFONT_NORMAL = 0,
    DEFAULTFONT_SMALL,
    DEFAULTFONT_SMALLER,
    DEFAULTFONT_TINY,
    DEFAULTFONT_LARGE,
    DEFAULTFONT_LARGER,
    DEFAULTFONT_EVEN_LARGER,
    DEFAULTFONT_HUGE,
    DEFAULTFONT_SUPER_HUGE,
    DEFAULTFONT_NORMAL_ITALIC,
    DEFAULTFONT_NORMAL_BOLD,
    DEFAULTFONT_LARGER_BOLD,
    DEFAULTFONT_NORMAL_UNDERLINE,
    DEFAULTFONT_NARROW,
    DEFAULTFONT_UNICODE,
    DEFAULTFONT_UNICODE_ITALIC,
    DEFAULTFONT_MONOSPACE,
};

// The property type name of DefaultFont values.
inline constexpr const char* kDefaultFontTypeName = "Font";

// The 17 names, in value order.
const std::vector<String>& DefaultFontNames();

// [ui-thread] Registers "Font" once per registry; false when it is there already.
bool RegisterDefaultFontType(Util::PropertySerializer& registry);

}  // namespace UI
