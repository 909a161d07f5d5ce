#include "design/PixelZoom.h"

#include "QxBase/Util/ConfigFile.h"
#include "ui/core/Frame.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace UI {

PixelZoom::PixelZoom(Frame* frame, std::shared_ptr<Util::ConfigFile> settings)
    : Window(frame, nullptr, kWindowName), settings_(std::move(settings))
{
    zoomFactor_ = MakeFloat("PixelZoomFactor", 8.0f, 4.0f, 32.0f);
    for (size_t grid = 0; grid < kGridCount; ++grid) {
        for (size_t dimension = 0; dimension < 2; ++dimension)
            gridSizes_[grid][dimension] = MakeFloat(String("PixelZoomRulerSize %1-%2")
                                                        .Arg(static_cast<uint32_t>(grid))
                                                        .Arg(static_cast<uint32_t>(dimension)),
                                                    10.0f, 4.0f, 32.0f);
        gridLinks_[grid] = MakeBool(String("LinkDesignGridDimensions %1").Arg(static_cast<uint32_t>(grid)), true);
    }
    gridOpacity_ = MakeFloat("DesignGridOpacity", 255.0f, 0.0f, 255.0f);
    showPixelGrid_ = MakeBool("PixelZoomShowGrid", false);
    for (size_t grid = 0; grid < kGridCount; ++grid)
        showDesignGrids_[grid] = MakeBool(String("PixelZoomShowDesignGrid %1").Arg(static_cast<uint32_t>(grid)), true);
    gridsOnWindow_ = MakeBool("ShowDesignGridsOnWindow", false);
    freeze_.GetSignal().Connect(*this, [this](bool& frozen) { OnFreezeChanged(frozen); });
}

PixelZoom::~PixelZoom() = default;

std::unique_ptr<Controller::FloatParam> PixelZoom::MakeFloat(const String& key, float value, float minimum,
                                                             float maximum)
{
    if (settings_)
        return std::make_unique<Controller::FloatParamConfigFile>(value, value_range<float>(minimum, maximum),
                                                                  settings_, key);
    return std::make_unique<Controller::FloatParamMemory>(value, value_range<float>(minimum, maximum));
}

std::unique_ptr<Controller::BoolParam> PixelZoom::MakeBool(const String& key, bool value)
{
    if (settings_)
        return std::make_unique<Controller::BoolParamConfigFile>(
            value, settings_, key, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    return std::make_unique<Controller::BoolParamMemory>(value);
}

void PixelZoom::SetSourceFrame(Frame* frame)
{
    if (IsFrozen()) {
        pendingFrame_ = frame;
        return;
    }
    sourceFrame_ = frame;
    pendingFrame_ = nullptr;
    sourceDrawContext_ = frame != nullptr ? dynamic_cast<BaseMemoryDrawContext*>(frame->GetDrawContext()) : nullptr;
}

void PixelZoom::ForgetFrame(const Frame* frame)
{
    if (frame == nullptr)
        return;
    if (pendingFrame_ == frame)
        pendingFrame_ = nullptr;
    if (sourceFrame_ == frame) {
        sourceFrame_ = nullptr;
        sourceDrawContext_ = nullptr;
    }
}

void PixelZoom::ToggleFreeze()
{
    freeze_.SetValue(!freeze_.GetValue());
}

void PixelZoom::OnFreezeChanged(bool frozen)
{
    if (!frozen && pendingFrame_ != nullptr)
        SetSourceFrame(pendingFrame_);
}

void PixelZoom::CollectControls(std::vector<Window*>&) const
{
}

}  // namespace UI
