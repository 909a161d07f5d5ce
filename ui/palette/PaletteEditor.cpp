/*
 * Constructs the editor as a parentless window of its frame and shares ownership of the settings
 * store.
 */
#include "ui/palette/PaletteEditor.h"

#include <utility>

namespace UI {

PaletteEditor::PaletteEditor(Frame* frame, std::shared_ptr<Util::ConfigFile> settings)
    : Window(frame, nullptr, "PaletteEditor"), settings_(std::move(settings))
{
}

}  // namespace UI
