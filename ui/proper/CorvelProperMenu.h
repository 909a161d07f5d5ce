#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/Menu.h"

namespace UI {

// The family's in-window pop-up menu: the product palette's menu colours, with no built-in
// fallback (an entry the palette lacks is transparent), and a right arrow on rows that open a
// submenu, recoloured to the row's text colour. The main window's shared context menu and the
// product slider group's own menu are of this class.
class CorvelProperMenu : public Menu {
public:
    static constexpr const char* kSelectedArrowImage = "UI/png/CorvelProperMenu_RightArrowSelected.png";
    static constexpr const char* kUnselectedArrowImage = "UI/png/CorvelProperMenu_RightArrowUnselected.png";

    // [ui-thread] Hidden, as every menu; reads the arrows once and the palette.
    CorvelProperMenu(Frame* frame, Window* parent, const String& name);
    ~CorvelProperMenu() override;

    // [ui-thread] Re-reads the six palette entries and recolours both arrows.
    void OnPaletteChanged() override;
    String GetTypeName() const override { return "CorvelProperMenu"; }
};

}  // namespace UI
