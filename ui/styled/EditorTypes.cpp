/*
 * One entry point that runs both process-wide installs, control factories first.
 */
#include "ui/styled/EditorTypes.h"

#include "ui/styled/ProductControlFactories.h"
#include "ui/graphics/Font.h"

namespace UI {

void RegisterEditorTypes()
{
    InstallProductControlFactories();
    Font::InstallFallbackLookup();
}

}  // namespace UI
