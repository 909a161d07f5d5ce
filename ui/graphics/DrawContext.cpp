#include "ui/graphics/DrawContext.h"

namespace UI {

DrawContext::~DrawContext() = default;

}  // namespace UI
