/*
 * Registers the flex-item definitions on the view itself, after its bases are constructed.
 */
#include "flex/FlexItemView.h"

namespace Brisvel {

FlexItemView::FlexItemView(const Rect& frame) : View(frame)
{
    RegisterDefinitions<HasFlexItemProperties<FlexItemView>>(static_cast<HasFlexItemProperties<FlexItemView>&>(*this));
}

FlexItemView::~FlexItemView() = default;

}  // namespace Brisvel
