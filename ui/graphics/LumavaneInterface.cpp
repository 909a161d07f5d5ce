#include "ui/graphics/LumavaneInterface.h"

namespace Lumavane {

LumavaneInterface::~LumavaneInterface() = default;
LumavaneInterface::LayerInterface::~LayerInterface() = default;
LumavaneInterface::AnimationRenderer::~AnimationRenderer() = default;

}  // namespace Lumavane
