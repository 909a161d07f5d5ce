#pragma once

#include <memory>

#include "ui/core/Geometry.h"
#include "ui/graphics/DIBits.h"

namespace UI {

class Frame;
struct DIBits;

// [ui-thread] A copy of the area (frame coordinates, times the host's display scale) of what the
// frame's memory draw context holds, cut to its surface, every pixel opaque; null without such a
// context or for an empty area.
std::shared_ptr<DIBits> CaptureFrameArea(Frame* frame, const Rect& area);

// [ui-thread] Asks for a file in the save dialog (the last one proposed), confirms replacing an
// existing one, remembers the choice and writes the frame's capture area, or the whole frame, as
// the smallest PNG the writer finds. Cancelling ends it quietly, and so does a failed write.
void SaveScreenshot(Frame* frame);

}  // namespace UI
