#pragma once

#include "ui/palette/Palette.h"

namespace UI {

// The family's first skin layer: the entries its classic controls read. Its values are the
// product's own: the later layers keep them and add their own entries.
class CorvelPalette : public Palette {
public:
    // [ui-thread] Complete once constructed: the base layers' entries, then this layer's.
    CorvelPalette();

    void DefineEntries() override;
};

}  // namespace UI
