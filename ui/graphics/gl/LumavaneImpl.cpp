/*
 * Composes a background, overlays and animations into OpenGL frames, with a command queue between
 * the side that changes them and the side that draws them. Layer handles and background updates
 * enqueue commands; RenderFrame drains them, uploads their pixels into texture quads and draws the
 * visible layers in drawing-list order. Tick asks the animation renderer for frames ahead of time;
 * these pass through the same queue and wait in queuedFrames until a RenderFrame applies them. The
 * length of that backlog feeds the rate controller, whose answer goes back to Tick through
 * publishedRate. The two sides share the queue and a few atomics; the other fields of Impl have no
 * lock and belong to one side.
 */
#include "ui/graphics/gl/LumavaneImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "QxBase/Util/RuntimeRandom.h"
#include "ui/graphics/gl/CommandQueue.h"
#include "ui/graphics/gl/FrameRateController.h"

namespace Lumavane {

namespace {

// ---- reading the interface's pixel buffers ----

int32_t WidthOf(const PixelBuffer& buffer)
{
    return buffer.size.width;
}
int32_t HeightOf(const PixelBuffer& buffer)
{
    return buffer.size.height;
}
// Returns a reference into the piece, not a copy, so what Hotdraw paints is what gets uploaded.
PixelBuffer& BufferOf(PartialPixelBuffer& piece)
{
    return piece;
}
std::pair<int32_t, int32_t> DestinationOf(const PartialPixelBuffer& piece)
{
    return {piece.destination.x, piece.destination.y};
}
std::pair<float, float> SizeOf(const LumavaneInterface::CustomOpenGLFrame& frame)
{
    return {frame.size.first, frame.size.second};
}

// ---- commands ----

struct UpdateBackgroundCommand {
    PixelBuffer buffer;
};
struct UpdatePartialBackgroundCommand {
    PartialPixelBuffer piece;
};
// CreateOverlay sends this without content, so a new overlay is visible yet draws nothing until
// its first content arrives.
struct CreateOverlayCommand {
    int32_t id = 0;
    std::optional<OverlayContent> content;
    std::pair<float, float> position{0.0f, 0.0f};
    bool visible = true;
};
struct UpdateOverlayCommand {
    int32_t id = 0;
    OverlayProperties properties;
};
struct PartialUpdateOverlayCommand {
    int32_t id = 0;
    PartialUpdate update;
};
struct UpdateAnimationCommand {
    int32_t id = 0;
    OverlayProperties properties;
};
struct PartialUpdateAnimationCommand {
    int32_t id = 0;
    PartialUpdate update;
};
struct DeleteOverlayCommand {
    int32_t id = 0;
};
struct CreateAnimationCommand {
    int32_t id = 0;
};
struct DeleteAnimationCommand {
    int32_t id = 0;
};
struct QueueAnimationFrameCommand {
    AnimationFrames frames;
};

using Command =
    std::variant<UpdateBackgroundCommand, UpdatePartialBackgroundCommand, CreateOverlayCommand, UpdateOverlayCommand,
                 PartialUpdateOverlayCommand, UpdateAnimationCommand, PartialUpdateAnimationCommand,
                 DeleteOverlayCommand, CreateAnimationCommand, DeleteAnimationCommand, QueueAnimationFrameCommand>;

// round(0.2 x rate), half away from zero: 12 at 60 Hz.
int32_t TargetDepthOf(float refreshRate)
{
    // 144 Hz gives 28.8, so 29 frames. Below 2.5 Hz the result is 0, which Tick raises to 1 before
    // it uses it as a limit.
    return static_cast<int32_t>(std::lround(0.2 * double{refreshRate}));
}

using Drawable = std::variant<std::monostate, std::unique_ptr<TextureQuad>, LumavaneInterface::CustomOpenGLFrame>;

// A layer as the render side sees it. Position, visibility, order and origin change as soon as a
// command is applied, while pixels wait in the pending fields until DrainCommands has emptied the
// queue, so content that is replaced in between is never uploaded.
struct LayerState {
    Drawable drawable;
    std::pair<float, float> position{0.0f, 0.0f};
    bool visible = true;
    float zOrder = 0.0f;
    std::pair<int32_t, int32_t> viewOrigin{0, 0};
    std::optional<OverlayContent> pendingContent;
    boost::container::small_vector<PartialUpdate, 2> pendingPartials;
};

}  // namespace

struct LumavaneImpl::Impl {
    // ---- shared ----
    std::shared_ptr<CommandQueue<Command>> queue = std::make_shared<CommandQueue<Command>>();
    // Written by the render side after each controller update and read by Tick, which sets both
    // the pace and the time step of new animation frames from it.
    std::atomic<float> publishedRate{60.0f};
    std::atomic<bool> showFrameRate{false};
    std::atomic<bool> explodeLayers{false};
    std::atomic<bool> hotdraw{false};
    // What the window shows beyond the background (the window may be larger than the picture).
    std::atomic<uint32_t> surround{0};

    // ---- UI side ----
    TimeGetter timeGetter;
    float nominalRate = 60.0f;
    AnimationRenderer* renderer = nullptr;
    int32_t nextOverlayId = 0;
    int32_t nextAnimationId = 0;
    // Animations whose handles are alive, as the UI side knows them. The render side's map lags
    // behind by whatever is still in the queue, so Tick must not consult that one.
    std::set<int32_t> animationIds;
    boost::any tickTimer;
    FrameClock clock;
    // The UI side's own copy of targetDepth, so that Tick reads no render-side field.
    int32_t uiTargetDepth = 12;

    // ---- render side ----
    std::optional<PixelBuffer> background;
    std::map<int32_t, LayerState> overlays;
    std::map<int32_t, LayerState> animations;
    // Points into the two maps. std::map keeps its elements in place when others come or go, so
    // the pointers hold until a layer itself is erased; Sort must then run before the list is read
    // again.
    std::vector<LayerState*> drawingList;
    FrameRateController controller;
    int32_t targetDepth = 12;
    // Animation frames received but not yet applied, oldest at the front. They are applied in
    // order because a partial update builds on the pixels before it.
    std::deque<AnimationFrames> queuedFrames;
    std::optional<PixelBuffer> pendingBackground;
    boost::container::small_vector<PartialPixelBuffer, 5> pendingBackgroundPieces;
    std::unique_ptr<TextureQuad> backgroundQuad;
    // The background size the window last followed.
    std::pair<int32_t, int32_t> followedSize{-1, -1};
    uint32_t hotdrawState = static_cast<uint32_t>(std::time(nullptr));
    FrameRateHistory history;
    FrameDrawing* drawing = nullptr;
    // Every applied command and every animation frame that brought content or moved a layer,
    // counted, so that a frame with nothing new is not drawn twice; what the last drawn frame
    // showed.
    uint64_t changes = 0;
    // Empty until the first frame is drawn. An empty optional differs from any count, so the first
    // frame is always due.
    std::optional<uint64_t> drawnChanges;
    std::pair<int32_t, int32_t> drawnSize{0, 0};
    bool drawnExploded = false;

    void Enqueue(Command&& command) { queue->Enqueue(std::move(command)); }
    void Produce(float elapsed);

    // Render side.
    void Sort();
    void Apply(Command& command);
    void ApplyProperties(std::map<int32_t, LayerState>& layers, int32_t id, OverlayProperties& properties);
    void ApplyPartialCommand(std::map<int32_t, LayerState>& layers, int32_t id, PartialUpdate& update);
    void DrainCommands();
    void ApplyContent(LayerState& layer, OverlayContent& content, bool frameMode);
    void ApplyPartial(LayerState& layer, PartialUpdate& update, bool frameMode);
    void PopAnimationFrame();
    bool FrameIsDue(DrawingDelegate& delegate, std::pair<int32_t, int32_t> size, bool explode);
    void Hotdraw(PixelBuffer& buffer);
    void DrawLayer(LayerState& layer, int32_t number, int32_t count, bool explode);
};

void LumavaneImpl::Impl::Produce(float elapsed)
{
    if (renderer == nullptr)
        return;
    AnimationFrames frames;
    // Called even if the renderer has nothing to add: an empty set of frames is still queued and
    // counts towards the backlog that the controller measures.
    renderer->RenderAnimationFrames(frames, elapsed);
    Enqueue(QueueAnimationFrameCommand{std::move(frames)});
}

void LumavaneImpl::Impl::Sort()
{
    SortDrawingList(drawingList, animations, overlays);
}

void LumavaneImpl::Impl::ApplyProperties(std::map<int32_t, LayerState>& layers, int32_t id,
                                         OverlayProperties& properties)
{
    // The id may belong to a layer that is already deleted; the update is then dropped. Ids are
    // counted upwards and not handed out again, so a late command cannot reach a newer layer.
    const auto found = layers.find(id);
    if (found == layers.end())
        return;
    LayerState& layer = found->second;
    if (properties.content) {
        layer.pendingContent = std::move(properties.content);
        // Partial updates that came before whole content would be painted over by it, so they are
        // dropped. Those that come after it are kept and go on top.
        layer.pendingPartials.clear();
    }
    if (properties.position)
        layer.position = *properties.position;
    if (properties.visible)
        layer.visible = *properties.visible;
    if (properties.viewOrigin)
        layer.viewOrigin = *properties.viewOrigin;
    // Sorting is done only on a real change, since many updates repeat the order the layer already
    // has.
    if (properties.zOrder && *properties.zOrder != layer.zOrder) {
        layer.zOrder = *properties.zOrder;
        Sort();
    }
}

void LumavaneImpl::Impl::ApplyPartialCommand(std::map<int32_t, LayerState>& layers, int32_t id, PartialUpdate& update)
{
    const auto found = layers.find(id);
    if (found == layers.end())
        return;
    // The origin is taken now and not with the pixels, so that it keeps its place among other
    // commands. If a partial update sets (10, 0) and a later property update sets (0, 0), the
    // layer ends at (0, 0).
    if (update.viewOrigin)
        found->second.viewOrigin = *update.viewOrigin;
    found->second.pendingPartials.push_back(std::move(update));
}

void LumavaneImpl::Impl::Apply(Command& command)
{
    // The case numbers are positions in the Command variant, counted from 0: DeleteOverlayCommand
    // is eighth and so case 7. Reordering or inserting an alternative there means renumbering
    // here.
    switch (command.index()) {
    case 0:
        // Pieces received earlier belong to the picture that is being replaced; uploaded after the
        // new one, they would spoil it.
        pendingBackgroundPieces.clear();
        pendingBackground = std::move(std::get<0>(command).buffer);
        break;
    case 1:
        pendingBackgroundPieces.push_back(std::move(std::get<1>(command).piece));
        break;
    case 2: {
        auto& create = std::get<2>(command);
        LayerState& layer = overlays[create.id];
        layer = LayerState();
        layer.position = create.position;
        layer.visible = create.visible;
        layer.pendingContent = std::move(create.content);
        Sort();
        break;
    }
    case 3:
        ApplyProperties(overlays, std::get<3>(command).id, std::get<3>(command).properties);
        break;
    case 4:
        ApplyPartialCommand(overlays, std::get<4>(command).id, std::get<4>(command).update);
        break;
    case 5:
        ApplyProperties(animations, std::get<5>(command).id, std::get<5>(command).properties);
        break;
    case 6:
        ApplyPartialCommand(animations, std::get<6>(command).id, std::get<6>(command).update);
        break;
    case 7:
        // The drawing list still points at the erased layer until Sort has run. Deleting an
        // unknown id changes nothing and needs no sort.
        if (overlays.erase(std::get<7>(command).id) > 0)
            Sort();
        break;
    case 8:
        animations[std::get<8>(command).id] = LayerState();
        // The first animation after a time with none starts the controller afresh, as
        // CreateAnimation clears the clock on the UI side.
        if (animations.size() == 1)
            controller.Reset();
        Sort();
        break;
    case 9:
        if (animations.erase(std::get<9>(command).id) > 0)
            Sort();
        break;
    case 10:
        // Only stored here. PopAnimationFrame applies it later, at the pace of drawing and not of
        // arrival.
        queuedFrames.push_back(std::move(std::get<10>(command).frames));
        break;
    }
}

// Debug aid: paints a buffer in one random colour just before its upload, so each upload shows up
// as a change of colour. The picture in the buffer is lost. Does nothing when the flag is off or
// the buffer is empty.
void LumavaneImpl::Impl::Hotdraw(PixelBuffer& buffer)
{
    if (!hotdraw.load() || WidthOf(buffer) <= 0 || HeightOf(buffer) <= 0 || buffer.pixels == nullptr)
        return;
    // The remainder runs from 0 to 204, so the low byte of the colour lies between 50 and 254 and
    // is never near black.
    const uint32_t r = Util::NextRuntimeRandom(hotdrawState) % 205u;
    const uint32_t colour = 0xFF000000u | (50u + r);
    // The product is taken in 64 bits: 50000 by 50000 pixels would overflow 32.
    std::fill_n(buffer.pixels, static_cast<int64_t>(WidthOf(buffer)) * HeightOf(buffer), colour);
}

// Makes whole content the layer's drawable. It needs the context current and `drawing` set, as
// RenderFrame arranges. `frameMode` is true for content from an animation frame and false for
// content from a command.
void LumavaneImpl::Impl::ApplyContent(LayerState& layer, OverlayContent& content, bool frameMode)
{
    if (auto* frame = std::get_if<CustomOpenGLFrame>(&content)) {
        layer.drawable = std::move(*frame);
        return;
    }
    PixelBuffer& buffer = std::get<PixelBuffer>(content);
    // A whole buffer in an animation frame carries no origin, so the one left by an earlier
    // partial update must not shift it. A command's origin was already set by ApplyProperties and
    // stays.
    if (frameMode)
        layer.viewOrigin = {0, 0};
    // An existing quad is reused. A new one is made only for a layer that had nothing or drew
    // itself.
    if (!std::holds_alternative<std::unique_ptr<TextureQuad>>(layer.drawable))
        layer.drawable = drawing->CreateQuad();
    TextureQuad& quad = *std::get<std::unique_ptr<TextureQuad>>(layer.drawable);
    Hotdraw(buffer);
    // The quad takes the buffer's size first, so that the upload at (0, 0) covers it exactly.
    quad.Resize(WidthOf(buffer), HeightOf(buffer));
    quad.Upload(buffer.pixels, WidthOf(buffer), HeightOf(buffer), buffer.stride, 0, 0);
}

void LumavaneImpl::Impl::ApplyPartial(LayerState& layer, PartialUpdate& update, bool frameMode)
{
    // In a command the origin was taken when the command was applied; setting it again here could
    // undo a later change.
    if (frameMode && update.viewOrigin)
        layer.viewOrigin = *update.viewOrigin;
    auto* quad = std::get_if<std::unique_ptr<TextureQuad>>(&layer.drawable);
    // There is nothing to patch in a layer without content or one that draws itself, so the pieces
    // are dropped.
    if (quad == nullptr)
        return;
    for (PartialPixelBuffer& piece : update.pieces) {
        PixelBuffer& buffer = BufferOf(piece);
        Hotdraw(buffer);
        const auto [x, y] = DestinationOf(piece);
        (*quad)->Upload(buffer.pixels, WidthOf(buffer), HeightOf(buffer), buffer.stride, x, y);
    }
}

// Empties the queue first and uploads afterwards. If three whole buffers for one layer are
// waiting, only the last reaches the driver, followed by the partial updates that came after it.
void LumavaneImpl::Impl::DrainCommands()
{
    Command command;
    while (queue->TryDequeue(command)) {
        // A queued animation frame changes nothing until it is shown.
        if (!std::holds_alternative<QueueAnimationFrameCommand>(command))
            ++changes;
        Apply(command);
        // The pixel buffers the command still holds go now, on this thread.
        command = Command();
    }
    if (pendingBackground) {
        // Kept after the upload because RenderFrame takes the window's size from it. Pieces change
        // the quad only, not this buffer.
        background = std::move(pendingBackground);
        pendingBackground.reset();
        if (backgroundQuad == nullptr)
            backgroundQuad = drawing->CreateQuad();
        backgroundQuad->Resize(WidthOf(*background), HeightOf(*background));
        backgroundQuad->Upload(background->pixels, WidthOf(*background), HeightOf(*background), background->stride, 0,
                               0);
    }
    for (PartialPixelBuffer& piece : pendingBackgroundPieces) {
        // Pieces that arrive before any whole background have no texture to go into and are
        // discarded below.
        if (background && backgroundQuad != nullptr) {
            const PixelBuffer& buffer = BufferOf(piece);
            const auto [x, y] = DestinationOf(piece);
            backgroundQuad->Upload(buffer.pixels, WidthOf(buffer), HeightOf(buffer), buffer.stride, x, y);
        }
    }
    pendingBackgroundPieces.clear();
    for (auto* layers : {&overlays, &animations}) {
        for (auto& [id, layer] : *layers) {
            if (layer.pendingContent) {
                // Content goes before the partial updates, which were all received after it.
                ApplyContent(layer, *layer.pendingContent, false);
                layer.pendingContent.reset();
            }
            for (PartialUpdate& update : layer.pendingPartials)
                ApplyPartial(layer, update, false);
            layer.pendingPartials.clear();
        }
    }
}

// Applies the oldest queued frame to the animations. The queue must not be empty. Animations are
// looked up in the frame and not the other way round, so entries for deleted animations are
// ignored, and animations without an entry keep what they show.
void LumavaneImpl::Impl::PopAnimationFrame()
{
    AnimationFrames frames = std::move(queuedFrames.front());
    queuedFrames.pop_front();
    for (auto& [id, layer] : animations) {
        const auto entry = frames.find(id);
        if (entry == frames.end())
            continue;
        AnimationFrame& frame = entry->second;
        // Compared before the position is stored below. A frame that brings no content and repeats
        // the position, say (5, 5) again, is not counted and so does not cause a redraw by itself.
        if (frame.content || (frame.position && *frame.position != layer.position))
            ++changes;
        if (frame.content) {
            AnimationFrameContent& content = *frame.content;
            if (auto* buffer = std::get_if<PixelBuffer>(&content)) {
                OverlayContent whole(std::move(*buffer));
                ApplyContent(layer, whole, true);
            } else if (auto* custom = std::get_if<CustomOpenGLFrame>(&content)) {
                layer.drawable = std::move(*custom);
            } else {
                ApplyPartial(layer, std::get<PartialUpdate>(content), true);
            }
        }
        if (frame.position)
            layer.position = *frame.position;
    }
}

bool LumavaneImpl::Impl::FrameIsDue(DrawingDelegate& delegate, std::pair<int32_t, int32_t> size, bool explode)
{
    // Asked every frame, so that a loss is taken even when the frame is due anyway.
    const bool lost = delegate.TakeShownFrameLost();
    // A layer that draws itself through GL and the frame-rate graph change with every frame; with
    // the hot-draw check on, every frame is drawn, as before, since it is there to show the drawing.
    const bool selfDrawn = std::any_of(drawingList.begin(), drawingList.end(), [](const LayerState* layer) {
        return layer->visible && std::holds_alternative<CustomOpenGLFrame>(layer->drawable);
    });
    // A drawable that trails the window is shown too: kept, it would never be fetched again, and
    // the window's new part never drawn.
    const bool due = lost || selfDrawn || showFrameRate.load() || hotdraw.load() || drawnChanges != changes ||
                     drawnSize != size || drawnExploded != explode || delegate.DrawableTrails();
    if (due) {
        // Recorded only when the frame is due, because RenderFrame then goes on to draw it; a kept
        // frame leaves the record of what is on screen as it was.
        drawnChanges = changes;
        drawnSize = size;
        drawnExploded = explode;
    }
    return due;
}

void LumavaneImpl::Impl::DrawLayer(LayerState& layer, int32_t number, int32_t count, bool explode)
{
    LayerPlacement placement;
    placement.x = layer.position.first;
    placement.y = layer.position.second;
    placement.explode = explode;
    placement.number = number;
    placement.count = count;
    if (auto* quad = std::get_if<std::unique_ptr<TextureQuad>>(&layer.drawable)) {
        placement.originX = layer.viewOrigin.first;
        placement.originY = layer.viewOrigin.second;
        placement.width = static_cast<float>((*quad)->GetWidth());
        placement.height = static_cast<float>((*quad)->GetHeight());
        drawing->DrawQuadLayer(**quad, placement);
    } else if (auto* custom = std::get_if<CustomOpenGLFrame>(&layer.drawable)) {
        // A layer that draws itself states its own size, and the view origin is left out because
        // it applies to quads only.
        std::tie(placement.width, placement.height) = SizeOf(*custom);
        drawing->DrawCustomLayer(custom->draw, placement);
    }
}

LumavaneImpl::LumavaneImpl(TimerFactory timerFactory, TimeGetter timeGetter, float refreshRate)
    : impl_(std::make_unique<Impl>())
{
    Impl& impl = *impl_;
    impl.controller.Init(refreshRate);
    impl.publishedRate.store(refreshRate);
    impl.nominalRate = refreshRate;
    impl.targetDepth = TargetDepthOf(refreshRate);
    impl.uiTargetDepth = impl.targetDepth;
    impl.timeGetter = std::move(timeGetter);
    // Started last, since the callback uses the fields set above. Without a factory no timer runs,
    // and frames are produced only when Tick is called directly, as the background updates do.
    if (timerFactory)
        impl.tickTimer = timerFactory([this] { Tick(); }, 0.01f);
}

// Members are destroyed in reverse order, so the clock, declared after the timer, would go first
// while a tick could still use it. Emptying the timer here avoids that.
LumavaneImpl::~LumavaneImpl()
{
    // No tick runs during the rest.
    impl_->tickTimer = boost::any();
}

// The quad objects stay in their layers and only their GL side is released. Layers that draw
// themselves hold no quad and are passed over.
void LumavaneImpl::ReleaseGLResources()
{
    Impl& impl = *impl_;
    if (impl.backgroundQuad != nullptr)
        impl.backgroundQuad->Release();
    for (auto* layers : {&impl.overlays, &impl.animations}) {
        for (auto& [id, layer] : *layers) {
            if (auto* quad = std::get_if<std::unique_ptr<TextureQuad>>(&layer.drawable))
                (*quad)->Release();
        }
    }
}

void LumavaneImpl::UpdateBackground(PixelBuffer buffer)
{
    impl_->Enqueue(UpdateBackgroundCommand{std::move(buffer)});
    // Background updates tick as well, so animation frames keep coming when the timer runs late.
    Tick();
}

void LumavaneImpl::UpdatePartialBackground(PartialPixelBuffer piece)
{
    impl_->Enqueue(UpdatePartialBackgroundCommand{std::move(piece)});
    Tick();
}

namespace {

// The handle a caller holds for a layer. It owns no render state: each call becomes a command, and
// the template arguments choose the overlay or the animation kind. It keeps a plain pointer to
// Impl, so it must be destroyed before the LumavaneImpl that made it.
template <typename Base, typename UpdateCommand, typename PartialCommand, typename DeleteCommand>
class LayerImpl : public Base {
public:
    LayerImpl(int32_t id, LumavaneImpl::Impl* impl) : id_(id), impl_(impl) {}
    // The layer itself lives on until the render side applies this command, so frames drawn before
    // then still show it.
    ~LayerImpl() override { impl_->Enqueue(DeleteCommand{id_}); }
    void Update(OverlayProperties properties) override { impl_->Enqueue(UpdateCommand{id_, std::move(properties)}); }
    void PartialUpdate(Lumavane::PartialUpdate update) override
    {
        impl_->Enqueue(PartialCommand{id_, std::move(update)});
    }

protected:
    int32_t id_;
    LumavaneImpl::Impl* impl_;
};

using OverlayImpl = LayerImpl<LumavaneInterface::OverlayInterface, UpdateOverlayCommand, PartialUpdateOverlayCommand,
                              DeleteOverlayCommand>;

class AnimationImpl final : public LayerImpl<LumavaneInterface::AnimationInterface, UpdateAnimationCommand,
                                             PartialUpdateAnimationCommand, DeleteAnimationCommand> {
public:
    using LayerImpl::LayerImpl;
    // Runs before the base destructor enqueues the delete. Once the last id is gone, Tick produces
    // nothing more.
    ~AnimationImpl() override { impl_->animationIds.erase(id_); }
    int32_t GetId() const override { return id_; }
};

}  // namespace

std::unique_ptr<LumavaneInterface::OverlayInterface> LumavaneImpl::CreateOverlay()
{
    // Overlays and animations are counted separately, so one of each may share a number; separate
    // commands and maps keep them apart.
    const int32_t id = impl_->nextOverlayId++;
    impl_->Enqueue(CreateOverlayCommand{id, std::nullopt, {0.0f, 0.0f}, true});
    return std::make_unique<OverlayImpl>(id, impl_.get());
}

std::unique_ptr<LumavaneInterface::AnimationInterface> LumavaneImpl::CreateAnimation()
{
    const int32_t id = impl_->nextAnimationId++;
    impl_->Enqueue(CreateAnimationCommand{id});
    impl_->animationIds.insert(id);
    // Tick leaves the clock alone while there are no animations, so it is cleared here to keep
    // that idle time out of the next Advance.
    if (impl_->animationIds.size() == 1)
        impl_->clock.Clear();
    return std::make_unique<AnimationImpl>(id, impl_.get());
}

void LumavaneImpl::SetAnimationRenderer(AnimationRenderer* renderer)
{
    // Not owned: the renderer must outlive its use here or be replaced by null, with which Tick
    // queues no frames.
    impl_->renderer = renderer;
}

float LumavaneImpl::GetNominalFrameRate()
{
    return impl_->nominalRate;
}

void LumavaneImpl::SetNominalFrameRate(float rate)
{
    impl_->nominalRate = rate;
}

float LumavaneImpl::GetFrameRate()
{
    return impl_->publishedRate.load();
}

DebugFlags LumavaneImpl::GetDebugFlags()
{
    DebugFlags flags;
    flags.showFrameRate = impl_->showFrameRate.load();
    flags.explodeLayers = impl_->explodeLayers.load();
    flags.hotdraw = impl_->hotdraw.load();
    return flags;
}

void LumavaneImpl::SetSurroundColor(uint32_t color)
{
    // Drops the alpha byte: 0xFF112233 is stored as 0x112233. Relaxed order is enough, as no other
    // data depends on this value.
    impl_->surround.store(color & 0xFFFFFFu, std::memory_order_relaxed);
}

void LumavaneImpl::SetDebugFlags(DebugFlags flags)
{
    impl_->showFrameRate.exchange(flags.showFrameRate);
    impl_->explodeLayers.exchange(flags.explodeLayers);
    impl_->hotdraw.exchange(flags.hotdraw);
}

void LumavaneImpl::Tick()
{
    Impl& impl = *impl_;
    if (impl.animationIds.empty())
        return;
    const double now = impl.timeGetter ? impl.timeGetter() : 0.0;
    const float rate = impl.publishedRate.load();
    // The target depth is passed as the upper limit, so a long pause does not call for more frames
    // than the render side wants in store: 12 at 60 Hz.
    const uint32_t frames = impl.clock.Advance(now, rate, static_cast<uint32_t>(std::max(impl.uiTargetDepth, 1)));
    // Each frame is rendered for one period of the current rate, about 16.7 ms at 60, however late
    // the tick came.
    const float period = static_cast<float>(1.0 / double{rate});
    for (uint32_t i = 0; i < frames; ++i)
        impl.Produce(period);
}

// Draws or keeps one frame; each call ends in exactly one of KeepFrame and SwapBuffers. The
// context is made current first, because draining the commands uploads textures and the drawable's
// size is asked after it.
void LumavaneImpl::RenderFrame(DrawingDelegate& delegate, FrameDrawing& drawing)
{
    Impl& impl = *impl_;
    // Set before DrainCommands, which creates quads through it.
    impl.drawing = &drawing;
    // Read once, so that the due check and the drawing agree even if the flag changes meanwhile.
    const bool explode = impl.explodeLayers.load();
    // The view: the window follows the window image's size.
    delegate.MakeCurrent();
    // Once for each background of a new size, even one the window has already: the window takes
    // the latest size asked for, so an older ask still on its way does not size it back.
    if (impl.background) {
        const std::pair<int32_t, int32_t> size{WidthOf(*impl.background), HeightOf(*impl.background)};
        if (size != impl.followedSize) {
            impl.followedSize = size;
            delegate.SetSize(size.first, size.second);
        }
    }
    // The drawable's size, not the window's: a view of the window's size in a drawable of another
    // shows the picture shifted, and a frame counted as drawn at a size it was not drawn at would
    // be kept ever after.
    const auto [width, height] = delegate.GetDrawableSize();
    impl.DrainCommands();
    if (!impl.animations.empty()) {
        // The backlog is measured before anything is taken from it.
        const float rate = impl.controller.Update(static_cast<uint32_t>(impl.queuedFrames.size()));
        impl.publishedRate.exchange(rate);
        if (!impl.queuedFrames.empty()) {
            impl.PopAnimationFrame();
            // One frame is taken per call, and more only while the backlog exceeds the target.
            // With 15 queued and a target of 12, three are applied and the last is what shows.
            // Surplus frames are applied, not skipped, since later partial updates rely on them.
            while (impl.queuedFrames.size() > static_cast<size_t>(impl.targetDepth))
                impl.PopAnimationFrame();
        }
    }
    // A kept frame gives the context no work at all: even a clear would set a software
    // renderer's threads going for a picture nobody sees.
    if (!impl.FrameIsDue(delegate, {width, height}, explode)) {
        delegate.KeepFrame();
        return;
    }
    drawing.SetClearColor(impl.surround.load(std::memory_order_relaxed));
    drawing.BeginFrame(width, height, explode);
    if (impl.background && impl.backgroundQuad != nullptr)
        drawing.DrawBackground(*impl.backgroundQuad);
    // Counts just the layers that the loop below draws, so the last one's number equals the count
    // when exploded. Otherwise the count stays 1, though the numbers still rise.
    int32_t count = 1;
    if (explode) {
        count = static_cast<int32_t>(std::count_if(impl.drawingList.begin(), impl.drawingList.end(), [](auto* layer) {
            return layer->visible && !std::holds_alternative<std::monostate>(layer->drawable);
        }));
    }
    int32_t number = 1;
    for (LayerState* layer : impl.drawingList) {
        if (!layer->visible || std::holds_alternative<std::monostate>(layer->drawable))
            continue;
        impl.DrawLayer(*layer, number, count, explode);
        ++number;
    }
    if (impl.showFrameRate.load()) {
        const std::optional<double> measured = delegate.GetMeasuredFrameRate();
        // The measured rate may be missing and is then passed as null. The history grows only
        // while the graph is shown.
        impl.history.Record(impl.publishedRate.load(), measured ? &*measured : nullptr,
                            static_cast<uint32_t>(impl.queuedFrames.size()));
        drawing.DrawFrameRateGraph(impl.history);
    }
    delegate.SwapBuffers();
}

// Copies render-side fields without a lock, so the numbers can be relied on only while no
// RenderFrame is running.
LumavaneImpl::RenderSideView LumavaneImpl::InspectRenderSide() const
{
    RenderSideView view;
    view.queuedFrames = impl_->queuedFrames.size();
    view.overlays = impl_->overlays.size();
    view.animations = impl_->animations.size();
    view.targetDepth = impl_->targetDepth;
    view.controllerRate = impl_->controller.GetOutputRate();
    view.hasBackground = impl_->background.has_value();
    return view;
}

double LumavaneImpl::GetFrameClockCarry() const
{
    return impl_->clock.GetCarry();
}

}  // namespace Lumavane
