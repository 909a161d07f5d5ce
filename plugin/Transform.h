#pragma once

#include <memory>

#include "dsp/chain/PelluxTransform.h"

class Plugin;

namespace DSP {

// The product's transform: the family transform over the product's DSP set, prepared for the
// instance's format as soon as it is made.
class Transform final : public PelluxTransform {
public:
    // [ui-thread] The record's list names are replaced by the product's two lists.
    Transform(Plugin& plugin, PelluxTransformConfig config);
    ~Transform() override;

    std::unique_ptr<ModuleDSPSetBase> CreateDSPSet() override;
    std::unique_ptr<TransformCompanion> CreateCompanion() override { return nullptr; }
    std::unique_ptr<TransformIdleWorker> CreateIdleWorker() override { return nullptr; }

private:
    static PelluxTransformConfig WithProductLists(PelluxTransformConfig config);

    Plugin& plugin_;
};

}  // namespace DSP
