/*
 * Keeps the overlay layers of one frame in step with its windows, its display scale and the
 * platform they are made on. Registering a window makes a record whose signal connections resize,
 * show and hide its layers; the paint pass then redraws dirty records off screen and uploads the
 * result. Records work without a platform too: their handles stay null until SetOverlayPlatform
 * makes them. After a resize or a change of platform the next upload has to be a whole image, and
 * partial ones can follow.
 */
#include "ui/core/FrameOverlays.h"

#include "ui/core/Frame.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/HotDraw.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

// Rounded to whole device pixels before the change to float: at scale 1.5 the point (5, 3) gives
// 7.5 and 4.5, and the layer goes to (8, 5).
std::pair<float, float> DevicePosition(const Point& framePosition, float scale)
{
    const Point scaled = framePosition.Scale(scale);
    return {static_cast<float>(scaled.x), static_cast<float>(scaled.y)};
}

// The window's own rectangle, in its own coordinates.
Rect LocalRect(const Window* window)
{
    return Rect(0, window->GetWidth() - 1, 0, window->GetHeight() - 1);
}

void SetDevicePosition(Lumavane::LumavaneInterface::OverlayInterface& layer, const Point& framePosition, float scale)
{
    const auto [x, y] = DevicePosition(framePosition, scale);
    layer.SetPosition(x, y);
}

}  // namespace

FrameOverlays::FrameOverlays(Frame& frame)
    : frame_(frame), renderer_(std::make_unique<SmoothAnimationRenderer>(overlayWindows_, customDrawn_, &frame))
{
}

FrameOverlays::~FrameOverlays()
{
    Clear();
}

void FrameOverlays::Clear()
{
    // Order matters: the platform drops the renderer first, as it would otherwise keep a pointer
    // to a deleted object, and the tables the renderer was built on go last.
    if (overlayPlatform_ != nullptr)
        overlayPlatform_->SetAnimationRenderer(nullptr);
    renderer_.reset();
    overlayWindows_.clear();
    customDrawn_.clear();
}

std::unique_ptr<Native::DIBSection> FrameOverlays::CopyOf(const Native::DIBSection& section)
{
    auto copy = std::make_unique<Native::DIBSection>();
    copy->CopyFrom(section);
    return copy->pixels != nullptr ? std::move(copy) : nullptr;
}

void FrameOverlays::SetOverlayPlatform(Lumavane::LumavaneInterface* platform)
{
    if (platform == overlayPlatform_)
        return;
    if (overlayPlatform_ != nullptr)
        overlayPlatform_->SetAnimationRenderer(nullptr);
    overlayPlatform_ = platform;
    // The old handles go before new ones are made: MakeOverlayHandles fills only null handles, so
    // one left here would stay on the old platform. The new layers hold no image yet, hence
    // fullImageSent is false.
    for (auto& [window, record] : overlayWindows_) {
        record->overlay.reset();
        record->animation.reset();
        record->fullImageSent = false;
        record->dirty = true;
    }
    for (auto& [window, registration] : customDrawn_) {
        registration.handle.reset();
        registration.animation.reset();
        registration.resetPending = true;
    }
    frame_.SetFullBackgroundUploadPending();
    if (overlayPlatform_ == nullptr)
        return;
    overlayPlatform_->SetAnimationRenderer(renderer_.get());
    renderer_->SetRefreshRate(overlayPlatform_->GetNominalFrameRate());
    for (auto& [window, record] : overlayWindows_) {
        // Handles first: ResizeOverlayRecord places only layers that exist, and
        // OnOverlayVisibilityChanged returns at once without an overlay, so either call made
        // earlier would have no effect on the layer.
        MakeOverlayHandles(*record);
        ResizeOverlayRecord(window, *record, frame_.GetDisplayScale());
        if (auto* overlayWindow = dynamic_cast<OverlayWindow*>(window); overlayWindow != nullptr)
            OnOverlayVisibilityChanged(window, *record, overlayWindow->IsChainVisible());
    }
    for (auto& [window, registration] : customDrawn_) {
        registration.handle = overlayPlatform_->CreateOverlay();
        registration.animation = overlayPlatform_->CreateAnimation();
    }
    frame_.InvalidateRect(nullptr, Rect(0, frame_.GetWidth() - 1, 0, frame_.GetHeight() - 1), true);
}

// Fills in what is missing and leaves existing handles alone, so it can be called again, as
// AddSmoothAnimationWindow does once the record has an animation window.
void FrameOverlays::MakeOverlayHandles(OverlayRecord& record)
{
    if (overlayPlatform_ == nullptr)
        return;
    if (record.overlay == nullptr)
        record.overlay = overlayPlatform_->CreateOverlay();
    if (record.animationWindow != nullptr && record.animation == nullptr)
        record.animation = overlayPlatform_->CreateAnimation();
}

void FrameOverlays::MarkAllDirty()
{
    for (auto& [window, record] : overlayWindows_)
        record->dirty = true;
}

void FrameOverlays::DrawDirtyOverlays(const std::vector<Rect>& rects, bool highlight)
{
    // The list is taken before any painting, because a paint may change the table and so break an
    // iteration over it.
    std::vector<WindowRef> overlays;
    for (const auto& [window, record] : overlayWindows_) {
        if (record->dirty)
            overlays.emplace_back(window);
    }
    for (const WindowRef& ref : overlays) {
        Window* const window = ref.Get();
        // Looked up again: painting one overlay may have removed or deleted another.
        if (OverlayRecord* const record = FindOverlayRecord(window);
            window != nullptr && record != nullptr && record->dirty) {
            // Cleared before the paint, so that a mark set during it stays for the next pass.
            record->dirty = false;
            DrawOverlayWindow(rects, window, *record, highlight);
        }
    }
}

void FrameOverlays::Relayout()
{
    if (overlayPlatform_ != nullptr) {
        const float scale = frame_.GetDisplayScale();
        for (auto& [window, record] : overlayWindows_) {
            const Size size(window->GetWidth(), window->GetHeight());
            for (OffscreenMemoryDrawContext* dc : {&record->overlayContext, &record->animationContext}) {
                dc->Resize(size, scale);
                dc->Clear();
            }
            // The contexts were just cleared at a new size, so the image sent earlier no longer
            // fits and a piece of it cannot be replaced.
            record->fullImageSent = false;
            if (record->overlay != nullptr)
                SetDevicePosition(*record->overlay, window->GetFramePosition(), scale);
            if (record->animation != nullptr)
                SetDevicePosition(*record->animation, window->GetFramePosition(), scale);
            record->dirty = true;
        }
        for (auto& [window, registration] : customDrawn_) {
            if (registration.handle != nullptr)
                SetDevicePosition(*registration.handle, window->GetFramePosition(), scale);
            if (registration.animation != nullptr)
                SetDevicePosition(*registration.animation, window->GetFramePosition(), scale);
        }
    }
}

void FrameOverlays::ForgetWindow(Window* window)
{
    overlayWindows_.erase(window);
    for (auto it = customDrawn_.begin(); it != customDrawn_.end();) {
        if (static_cast<Window*>(it->first) == window)
            it = customDrawn_.erase(it);
        else
            ++it;
    }
}

void FrameOverlays::DrawOverlayWindow(const std::vector<Rect>& rects, Window* window, OverlayRecord& record,
                                      bool highlight)
{
    auto* const overlayWindow = dynamic_cast<OverlayWindow*>(window);
    if (overlayWindow == nullptr)
        return;
    const Rect frameRect = window->GetFrameRect();
    const Point position = window->GetFramePosition();
    const Rect whole = LocalRect(window);
    OffscreenMemoryDrawContext& dc = record.overlayContext;
    const WindowRef self(window);
    for (const Rect& dirty : rects) {
        // From frame to window coordinates: for a window at (100, 50) of 40 by 20, a dirty area of
        // x 90 to 119 and y 40 to 59 is clipped to 100 to 119 and 50 to 59, and becomes 0 to 19
        // and 0 to 9.
        Rect local = dirty.Intersect(frameRect).Translated(Point(-position.x, -position.y));
        if (local.IsEmpty())
            continue;
        // Until the layer holds a whole image, only a whole image can be sent: paint all of it.
        if (!record.fullImageSent)
            local = whole;
        dc.SetUpdateRect(local, true);
        dc.SetClipRect(local);
        dc.SetOrigin(Point(0, 0));
        const Point savedOffset = frame_.GetDrawingOffset();
        // The offset belongs to the frame, not to this window, so it is put back right after the
        // paint, ahead of the check that may return.
        frame_.SetDrawingOffset(Point(-position.x, -position.y));
        // Only the repainted part: the rest of the layer stays as it was uploaded.
        dc.ClearRect(local);
        overlayWindow->PaintOverlay(dc);
        frame_.SetDrawingOffset(savedOffset);
        // The paint may have deleted the window, or moved it out of the frame: its record, and the
        // context with it, went too.
        if (!self || FindOverlayRecord(window) != &record)
            return;
        dc.SetUpdateRect(Rect(), false);
        if (highlight)
            dc.FillRect(local, DrawContext::kFill, HotDrawColor(), 255);
        if (record.overlay == nullptr)
            continue;
        const std::shared_ptr<Native::DIBSection> section = dc.GetDIBSection();
        if (section == nullptr)
            return;
        // The piece is cut in section pixels and placed in device pixels. At scale 1.5 a local
        // left edge of 5 becomes 8 in both, because Rect::Scale and Point::Scale round it the same
        // way when enlarging.
        if (local != whole && record.fullImageSent) {
            if (std::unique_ptr<Native::DIBSection> part =
                    Native::DIBSection::Cut(*section, local.Scale(section->scale))) {
                Lumavane::PartialUpdate update;
                update.pieces.push_back(
                    Lumavane::MakePartialPixelBuffer(std::move(part), local.TopLeft().Scale(frame_.GetDisplayScale())));
                record.overlay->PartialUpdate(std::move(update));
            }
        } else if (std::unique_ptr<Native::DIBSection> copy = CopyOf(*section)) {
            record.overlay->SetContent(Lumavane::MakePixelBuffer(std::move(copy)));
            // Set only once a copy was handed over: after a failed copy the next paint again sends
            // the whole image.
            record.fullImageSent = true;
        }
        // A layer due to be shown waits for this point, so that it does not come up before its
        // window was painted.
        if (record.showPending) {
            record.showPending = false;
            record.overlay->SetVisible(true);
        }
        if (local == whole)
            break;
    }
}

OverlayRecord* FrameOverlays::FindOverlayRecord(const Window* window) const
{
    // The table's key is a non-const pointer, hence the cast; the window is not changed.
    // RegisterOverlayWindow turns null away, so a null argument finds no record.
    const auto found = overlayWindows_.find(const_cast<Window*>(window));
    return found != overlayWindows_.end() ? found->second.get() : nullptr;
}

void FrameOverlays::RegisterOverlayWindow(OverlayWindow* window)
{
    if (window == nullptr || FindOverlayRecord(window) != nullptr)
        return;
    // The table holds the record by unique_ptr, so this reference stays good while other windows
    // come and go; the connections below capture it and are tied to the record's own trackable.
    OverlayRecord& record =
        *overlayWindows_.emplace(window, std::make_unique<OverlayRecord>(window->GetName())).first->second;
    MakeOverlayHandles(record);
    const auto resize = [this, window, &record] { ResizeOverlayRecord(window, record, frame_.GetDisplayScale()); };
    window->GetBoundsSignal().Connect(record.trackable, resize);
    window->GetMovedSignal().Connect(record.trackable, resize);
    window->GetVisibleChainChangedSignal().Connect(record.trackable, [this, window, &record](bool visible) {
        OnOverlayVisibilityChanged(window, record, visible);
    });
    ResizeOverlayRecord(window, record, frame_.GetDisplayScale());
    if (window->IsVisibleOnScreen()) {
        window->Invalidate();
        record.showPending = true;
    } else {
        if (record.overlay != nullptr)
            record.overlay->SetVisible(false);
        record.showPending = false;
    }
}

// Serves moves as well as size changes, so a move too clears the context and makes the next upload
// a whole one.
void FrameOverlays::ResizeOverlayRecord(Window* window, OverlayRecord& record, float scale)
{
    const Size size(window->GetWidth(), window->GetHeight());
    record.overlayContext.Resize(size, scale);
    record.overlayContext.Clear();
    record.fullImageSent = false;
    if (record.animationWindow != nullptr) {
        record.animationContext.Resize(size, scale);
        record.animationContext.Clear();
    }
    if (record.overlay != nullptr)
        SetDevicePosition(*record.overlay, window->GetFramePosition(), scale);
    if (record.animation != nullptr)
        SetDevicePosition(*record.animation, window->GetFramePosition(), scale);
}

// Hiding takes effect at once, showing waits for the next paint. Without an overlay nothing is
// recorded, and SetOverlayPlatform applies the current visibility once it has made one.
void FrameOverlays::OnOverlayVisibilityChanged(Window* window, OverlayRecord& record, bool visible)
{
    if (record.overlay == nullptr)
        return;
    if (visible) {
        window->Invalidate();
        record.showPending = true;
    } else {
        record.overlay->SetVisible(false);
        record.showPending = false;
    }
}

void FrameOverlays::SetOverlayZOrder(float z, OverlayWindow* window)
{
    OverlayRecord* const record = FindOverlayRecord(window);
    if (record == nullptr)
        return;
    if (record->overlay != nullptr)
        record->overlay->SetZOrder(z);
    if (record->animation != nullptr)
        record->animation->SetZOrder(z);
}

void FrameOverlays::AddSmoothAnimationWindow(SmoothAnimationWindow* window)
{
    OverlayRecord* const record = FindOverlayRecord(window);
    if (record == nullptr || record->animationWindow != nullptr)
        return;
    // Stored before the two calls below, since both test it: without it MakeOverlayHandles would
    // make no animation layer and ResizeOverlayRecord would leave the animation context at its old
    // size.
    record->animationWindow = window;
    MakeOverlayHandles(*record);
    ResizeOverlayRecord(window, *record, frame_.GetDisplayScale());
    window->GetVisibleChainChangedSignal().Connect(record->trackable, [record](bool visible) {
        if (record->animation != nullptr)
            record->animation->SetVisible(visible);
        record->animationClearedPending = !visible;
    });
    if (record->animation != nullptr) {
        const bool visible = window->IsVisibleOnScreen();
        record->animation->SetVisible(visible);
        record->animationClearedPending = !visible;
    }
}

void FrameOverlays::AddCustomDrawnAnimation(SmoothAnimationWindow* window)
{
    if (window == nullptr || window->GetFrame() != &frame_ || customDrawn_.count(window) != 0)
        return;
    // Indexing creates the entry. Without a platform its handles stay null until
    // SetOverlayPlatform makes them.
    CustomDrawnAnimation& registration = customDrawn_[window];
    if (overlayPlatform_ != nullptr) {
        registration.handle = overlayPlatform_->CreateOverlay();
        registration.animation = overlayPlatform_->CreateAnimation();
    }
}

// Drop formats.

}  // namespace UI
