#pragma once

#include <string>

#include "QxBase/Util/String.h"

namespace UI::Native {

// The text in UTF-16, as the platform's calls take it; empty for a null text.
inline std::u16string WideText(const String& text)
{
    const String::Wide wide = text.ToWide();
    return wide ? std::u16string(wide.get()) : std::u16string();
}

}  // namespace UI::Native
