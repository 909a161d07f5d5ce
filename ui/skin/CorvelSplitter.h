#pragma once

#include "ui/controls/Splitter.h"

namespace UI {

// The product's separator: one line along its top row in the palette's "ListSeparatorColor",
// whichever way it is dragged.
class CorvelSplitter : public Splitter {
public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;

    using Splitter::Splitter;

    void Paint(DrawContext& dc) override;
};

}  // namespace UI
