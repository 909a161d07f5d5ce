#include <memory>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PaletteEditor.h"
#include "design/PixelZoom.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ClassicControls.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameTool.h"
#include "ui/core/HostWindow.h"

namespace UI {

namespace {

// Every frame's run-time design object, as the frame's tool, with what the canvas's Design Aid
// hears of the frame: the windows that leave it, its going, the loupe's source and freeze key.
class DesignFrameTool final : public FrameTool {
public:
    explicit DesignFrameTool(Frame& frame) : frame_(frame), design_(&frame) {}

    Design& GetDesign() { return design_; }

    bool IsOn() const override { return design_.IsDesignOn(); }
    void UpdateOnState() override { design_.UpdateDesignModeState(); }
    bool IsExcluded() const override { return design_.IsDesignExcluded(); }
    void SetExcluded(bool excluded) override { design_.SetDesignExcluded(excluded); }
    bool OnMouseEvent(uint32_t kind, const Point& framePoint) override
    {
        return design_.OnMouseEvent(kind, framePoint);
    }
    bool OnKeyDown(uint32_t kind, uint32_t key, bool repeat) override { return design_.OnKeyDown(kind, key, repeat); }

    void OnEventTaken() override
    {
        if (design_.HasSelection())
            design_.GetSelectionChangedSignal().Emit();
    }

    bool OnToolKey(uint32_t kind, uint32_t key, bool altDown) override
    {
        constexpr uint32_t kFreezeZoomKey = 0x46;  // F
        DesignAid* const aid = AidOf(frame_.GetCanvas());
        PixelZoom* const zoom = aid != nullptr ? aid->GetPixelZoom() : nullptr;
        if (zoom != nullptr && aid->IsShown() && aid->GetHostWindow() != nullptr && aid->GetHostWindow()->IsVisible() &&
            kind == Frame::kKeyDown && key == kFreezeZoomKey && altDown) {
            zoom->ToggleFreeze();
            return true;
        }
        return false;
    }

    void PaintOverlay(DrawContext& dc) override { design_.PaintOverlay(dc); }
    std::optional<Rect> GetCaptureArea() const override { return design_.GetCaptureArea(); }

    void OnMouseEntered(Canvas* hostCanvas) override
    {
        // The loupe shows the frame the pointer came into, unless it is one of the tools' own.
        DesignAid* const aid = AidOf(hostCanvas);
        PixelZoom* const zoom = aid != nullptr ? aid->GetPixelZoom() : nullptr;
        if (zoom != nullptr && !design_.IsDesignExcluded())
            zoom->SetSourceFrame(&frame_);
    }

    void OnWindowRemoved(Window* window) override
    {
        design_.ForgetWindow(window);
        // Only designed frames tell: a tool frame's windows are no design tool's business, and a
        // tool that deletes its own windows while it hears of a designed one (the window tree its
        // rows) would have the signal queue pointers to windows already gone.
        Canvas* const canvas = frame_.GetCanvas();
        if (canvas != nullptr && canvas->GetDesignAid() != nullptr && !design_.IsDesignExcluded()) {
            const std::shared_ptr<DesignAid> aid = canvas->GetDesignAid();
            aid->ForgetWindow(window);
            aid->GetWindowRemovedSignal().Emit(window);
        }
    }

    void OnFrameTearDown() override
    {
        DesignAid* const aid = AidOf(frame_.GetCanvas());
        if (aid == nullptr)
            return;
        if (aid->GetLiveDesignFrame() == &frame_)
            aid->SetLiveDesignFrame(nullptr);
        if (aid->GetBoundFrame() == &frame_)
            aid->SetBoundFrame(nullptr);
        // A frozen loupe keeps its picture, though never the frame.
        if (PixelZoom* const zoom = aid->GetPixelZoom())
            zoom->ForgetFrame(&frame_);
    }

private:
    static DesignAid* AidOf(Canvas* canvas) { return canvas != nullptr ? canvas->GetDesignAid().get() : nullptr; }

    Frame& frame_;
    Design design_;
};

std::unique_ptr<FrameTool> MakeDesignTool(Frame& frame)
{
    return std::make_unique<DesignFrameTool>(frame);
}

}  // namespace

void InstallDesignTool()
{
    InstallClassicControls();
    SetFrameToolCreator(&MakeDesignTool);
    CanvasToolCreators creators;
    creators.paletteEditor = [](Frame* frame, const std::shared_ptr<Util::ConfigFile>& settings) -> Window* {
        return new PaletteEditor(frame, settings, String(PaletteEditor::kDefaultEnableSettingName),
                                 String(PaletteEditor::kDefaultGroupName));
    };
    creators.designAid = [](Frame* frame, Native::HostWindow* host) {
        auto aid = std::make_shared<DesignAid>(frame);
        aid->SetHostWindow(host);
        return aid;
    };
    creators.releaseDesignAid = [](DesignAid& aid) { aid.SetHostWindow(nullptr); };
    creators.designAidHostName = DesignAid::kHostWindowName;
    Canvas::SetToolCreators(std::move(creators));
}

Design& GetDesign(Frame& frame)
{
    if (frame.GetTool() == nullptr)
        frame.SetTool(MakeDesignTool(frame));
    return static_cast<DesignFrameTool*>(frame.GetTool())->GetDesign();
}

}  // namespace UI
