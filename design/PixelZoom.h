#pragma once

#include <array>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "ui/core/Window.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class BaseMemoryDrawContext;

// The Design Aid's pixel loupe, as far as the panel and design mode need it yet: the frame it
// shows (chosen from outside), its freeze switch, and its stored settings, of which design mode
// reads the design grids. The magnified view and its controls come later. A top-level window of
// the Design Aid's frame. UI thread only.
class PixelZoom : public Window {
public:
    static constexpr const char* kWindowName = "PixelZoom";
    static constexpr size_t kGridCount = 2;

    // [ui-thread] The settings read and write through the store; without one they stay in memory.
    PixelZoom(Frame* frame, std::shared_ptr<Util::ConfigFile> settings);
    ~PixelZoom() override;

    // [ui-thread] While frozen the frame only waits as the pending frame. Null is allowed.
    void SetSourceFrame(Frame* frame);
    Frame* GetSourceFrame() const { return sourceFrame_; }
    Frame* GetPendingFrame() const { return pendingFrame_; }
    BaseMemoryDrawContext* GetSourceDrawContext() const { return sourceDrawContext_; }
    // [ui-thread, called by a frame going away] Neither the shown nor the pending frame stays it.
    void ForgetFrame(const Frame* frame);

    // [ui-thread] Alt+F.
    void ToggleFreeze();
    bool IsFrozen() const { return freeze_.GetValue(); }
    Controller::BoolParam& GetFreezeParam() { return freeze_; }
    // [ui-thread] A thaw shows the frame that waited.
    void OnFreezeChanged(bool frozen);
    // [ui-thread] The loupe's focusable controls, in focus order; none exist yet.
    void CollectControls(std::vector<Window*>& controls) const;

    Controller::FloatParam& GetZoomFactor() { return *zoomFactor_; }
    // [grid][dimension 0 X, 1 Y]
    Controller::FloatParam& GetGridSize(size_t grid, size_t dimension) { return *gridSizes_[grid][dimension]; }
    Controller::BoolParam& GetGridLink(size_t grid) { return *gridLinks_[grid]; }
    Controller::BoolParam& GetShowDesignGrid(size_t grid) { return *showDesignGrids_[grid]; }
    Controller::BoolParam& GetGridsOnWindow() { return *gridsOnWindow_; }
    Controller::FloatParam& GetGridOpacity() { return *gridOpacity_; }
    Controller::BoolParam& GetShowPixelGrid() { return *showPixelGrid_; }

    String GetTypeName() const override { return "PixelZoom"; }

private:
    std::unique_ptr<Controller::FloatParam> MakeFloat(const String& key, float value, float minimum, float maximum);
    std::unique_ptr<Controller::BoolParam> MakeBool(const String& key, bool value);

    std::shared_ptr<Util::ConfigFile> settings_;
    Frame* sourceFrame_ = nullptr;
    Frame* pendingFrame_ = nullptr;
    BaseMemoryDrawContext* sourceDrawContext_ = nullptr;
    std::unique_ptr<Controller::FloatParam> zoomFactor_;
    std::array<std::array<std::shared_ptr<Controller::FloatParam>, 2>, kGridCount> gridSizes_;
    std::array<std::shared_ptr<Controller::BoolParam>, kGridCount> gridLinks_;
    std::unique_ptr<Controller::FloatParam> gridOpacity_;
    std::unique_ptr<Controller::BoolParam> showPixelGrid_;
    std::array<std::shared_ptr<Controller::BoolParam>, kGridCount> showDesignGrids_;
    std::unique_ptr<Controller::BoolParam> gridsOnWindow_;
    Controller::BoolParamMemory freeze_{false};
};

}  // namespace UI
