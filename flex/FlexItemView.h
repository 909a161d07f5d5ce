#pragma once

#include "flex/FlexItemProperties.h"
#include "flex/HasPropertiesBase.h"
#include "flex/View.h"

namespace Brisvel {

// A view whose place in its parent's flex layout is held by the nineteen flex-item properties.
// Its Flex item setters write those properties, whose handlers write the Yoga style, so that the
// style sheet, layouts and designer see what the layout does.
class FlexItemView : public View, public HasPropertiesBase, public HasFlexItemProperties<FlexItemView> {
public:
    // [ui-thread] Registers the flex-item properties with their defaults; the Yoga style is not
    // touched (no handler runs).
    explicit FlexItemView(const Rect& frame);
    ~FlexItemView() override;
};

}  // namespace Brisvel
