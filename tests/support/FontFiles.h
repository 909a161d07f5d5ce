#pragma once

// Faces that scripts/setup installs, for the text renderers' tests.
namespace TestSupport {

constexpr const char* kLiberationSansBoldFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
// Maps symbols such as U+2603 that the Liberation faces lack.
constexpr const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace TestSupport
