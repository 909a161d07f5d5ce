#pragma once

#include <optional>

#include "QxBase/Util/String.h"

namespace UI::Native {

struct DIBSection;

// [any-thread, for the section's owner] Writes the section as an 8-bit RGBA PNG (alpha made
// straight again). The file appears only when complete: it is written under a temporary name
// beside the path and renamed over it. None on success, else the reason, and then no file of
// either name is left (an older file at the path stays as it was).
std::optional<String> WritePNG(const DIBSection& image, const String& path);

}  // namespace UI::Native
