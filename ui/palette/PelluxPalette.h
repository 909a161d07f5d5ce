#pragma once

#include "ui/palette/IdrelPalette.h"

namespace UI {

// The product's skin, the palette the editor shows: it defines every name the earlier layers
// define and adds its swatches and the product's own entries.
class PelluxPalette : public IdrelPalette {
public:
    // [ui-thread] Complete once constructed: the base layers' entries, then this layer's.
    PelluxPalette();

    void DefineEntries() override;
};

}  // namespace UI
