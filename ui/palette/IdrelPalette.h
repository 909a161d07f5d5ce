#pragma once

#include "ui/palette/CorvelPalette.h"

namespace UI {

// The second skin layer: adds the entries of the family's meters, spectra, curves and dialogs to
// the first layer's. Its values are the product's own too.
class IdrelPalette : public CorvelPalette {
public:
    // [ui-thread] Complete once constructed: the base layers' entries, then this layer's.
    IdrelPalette();

    void DefineEntries() override;
};

}  // namespace UI
