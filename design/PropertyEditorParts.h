#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

// What the property editor's files share: its colours and sizes, and the rules its rows follow.
namespace UI::PropertyEditorParts {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr const char* kToolTip = "ToolTip";
constexpr int32_t kButtonSize = 16;

inline void SetToolTip(Window* window, const String& text)
{
    window->SetStringProperty(kToolTip, text);
}

// Null equals empty, as the rows compare texts.
inline bool SameText(const String& a, const String& b)
{
    return a.Bytes() == b.Bytes();
}

}  // namespace UI::PropertyEditorParts
