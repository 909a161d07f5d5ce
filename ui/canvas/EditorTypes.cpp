#include "ui/canvas/EditorTypes.h"

#include "ui/canvas/ProductControlFactories.h"
#include "ui/graphics/Font.h"

namespace UI {

void RegisterEditorTypes()
{
    InstallProductControlFactories();
    Font::InstallFallbackLookup();
}

}  // namespace UI
