/*
 * Adds the container definitions once the base constructor has registered the flex-item ones.
 */
#include "flex/FlexView.h"

namespace Brisvel {

FlexView::FlexView(const Rect& frame) : FlexItemView(frame)
{
    RegisterDefinitions<HasFlexContainerProperties<FlexView>>(
        static_cast<HasFlexContainerProperties<FlexView>&>(*this));
}

FlexView::~FlexView() = default;

}  // namespace Brisvel
