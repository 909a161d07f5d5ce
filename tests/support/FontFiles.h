#pragma once

// Faces that scripts/setup installs, for the text renderers' tests.
namespace TestSupport {

constexpr const char* kLiberationSansBoldFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
// Maps symbols such as U+2603 that the Liberation faces lack.
constexpr const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A collection: face 1 is "Noto Sans CJK KR", face 6 its monospaced sibling.
constexpr const char* kNotoSansCJKFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

}  // namespace TestSupport
