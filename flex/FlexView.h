#pragma once

#include "flex/FlexContainerProperties.h"
#include "flex/FlexItemView.h"

namespace Brisvel {

// A flex item that also lays out its children by the six container properties.
class FlexView : public FlexItemView, public HasFlexContainerProperties<FlexView> {
public:
    // [ui-thread] The flex-item properties, then the container properties.
    explicit FlexView(const Rect& frame);
    ~FlexView() override;
};

}  // namespace Brisvel
