#pragma once

#include "ui/palette/IdrelPalette.h"

namespace UI {

// The product's skin, the palette the editor shows: the earlier layers' entries as they stand, with
// its swatches and the product's own entries added.
class PelluxPalette : public IdrelPalette {
public:
    // [ui-thread] Complete once constructed: the base layers' entries, then this layer's.
    PelluxPalette();

    void DefineEntries() override;
};

}  // namespace UI
