// The instance's editor host side: the editor selector's operations, the editor's opening and
// closing in the host's window, its canvas and analytics events, and the host's input on it.
#include "plugin/PluginEditorHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/GlobalSelection.h"
#include "QxBase/Util/ScopedFlag.h"
#include "QxBase/Util/SystemInfo.h"
#include "analytics/AnalyticsManager.h"
#include "context/messaging/ThreadInbox.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/Trackable.h"
#include "design/Design.h"
#include "dsp/layouts/ChannelConfig.h"
#include "dsp/framework/HostTransport.h"
#include "flex/FontFace.h"
#include "flex/Typeface.h"
#include "platform/registry/FileStore.h"
#include "platform/system/LazyLibrary.h"
#include "platform/win/Coordinates.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "plugin/HostParameters.h"
#include "plugin/InstanceDiagnostics.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/HostWindow.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/UIGuard.h"
#include "views/main/AnalyticsStartupReport.h"
#include "views/options/EnableAnalyticsCommand.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

// Runs at the end of a scope however it ends.
template <class F>
struct AtScopeEnd {
    F run;
    ~AtScopeEnd() { run(); }
};
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

}  // namespace

UI::EditorProductDefinition PluginEditorHost::MakeEditorDefinition(const PluginDefinition& product)
{
    UI::EditorProductDefinition definition;
    definition.productCode = product.GetProductCode();
    definition.buildNumber = product.GetBuildNumber();
    definition.versionText = product.GetVersionText();
    definition.productId = product.GetProductNumber();
    // A limit the definition leaves open is the default size itself.
    definition.editorWidth = product.GetDefaultEditorWidth();
    definition.editorHeight = product.GetDefaultEditorHeight();
    definition.minEditorWidth = product.GetMinEditorWidth().value_or(definition.editorWidth);
    definition.minEditorHeight = product.GetMinEditorHeight().value_or(definition.editorHeight);
    definition.maxEditorWidth = product.GetMaxEditorWidth().value_or(definition.editorWidth);
    definition.maxEditorHeight = product.GetMaxEditorHeight().value_or(definition.editorHeight);
    definition.displayName = product.GetDisplayName();
    definition.productName = product.GetProductName();
    const PluginDefinition::AnalyticsSettingsKey key = product.GetAnalyticsSettingsKey();
    definition.analyticsSettingsKey = key.key;
    return definition;
}

PluginEditorHost::PluginEditorHost(PluginEditorSide& instance)
    : instance_(instance), editorDefinition_(MakeEditorDefinition(instance.GetProductDefinition()))
{
}

PluginEditorHost::~PluginEditorHost() = default;

void PluginEditorHost::TeardownEditor()
{
    if (editor_) {
        const Atomic::CriticalSection::ScopedLock ui(instance_.GetUICriticalSection());
        DestroyEditor();
    }
}

void PluginEditorHost::Teardown()
{
    // The editor, then the canvas: each holds on to the next.
    TeardownEditor();
    if (canvas_) {
        instance_.DetachEditorCanvas();
        canvas_.reset();
    }
    editorInbox_.reset();
}

int32_t PluginEditorHost::EditorCommand(void* args)
{
    if (args == nullptr)
        return HostProtocol::kNullBlock;
    auto& block = *static_cast<HostProtocol::EditorBlock*>(args);
    const bool elsewhere = EditorElsewhere();
    switch (block.operation) {
    case HostProtocol::kEditorOpen: {
        if (editor_)
            return HostProtocol::kNoEditor;
        // The editor's libraries are opened here, before any of them is called: one that cannot
        // be loaded refuses the editor with the loader's message instead of ending the host.
        if (std::string missing; !Platform::LazyLibrary::OpenAll(missing)) {
            Win::OutputDebugStringA(("PelluxImager: the editor cannot open: " + missing).c_str());
            return HostProtocol::kNoEditor;
        }
        Win::HWND parent = nullptr;
        Win::HWND adopted = nullptr;
        if (block.parentWindow != 0) {
            const UI::Native::HostWindowWindows::HostParent host =
                UI::Native::HostWindowWindows::AdoptHostParent(block.parentWindow);
            if (host.refused)
                return HostProtocol::kNoEditor;
            parent = host.window;
            adopted = host.adopted;
        }
        if (!OpenEditor(parent, block.firstValue, block.secondValue, block.hostWindowValue, block.frameFlag, nullptr,
                        block.trackAllocations != 0)) {
            if (adopted != nullptr)
                Win::DestroyWindow(adopted);
            return HostProtocol::kNoEditor;
        }
        adoptedParent_ = adopted;
        TellSettingsDamage();
        return HostProtocol::kDone;
    }
    case HostProtocol::kEditorClose:
        // A close that cannot happen here says so: its windows stay where the host sees them.
        if (elsewhere)
            return HostProtocol::kNoEditor;
        CloseEditor(true);
        return HostProtocol::kDone;
    case HostProtocol::kEditorAcknowledge2:
    case HostProtocol::kEditorAcknowledge3:
    case HostProtocol::kEditorAcknowledge4:
        return HostProtocol::kDone;
    case HostProtocol::kEditorIsMainWindow:
        // This product's main window always answers 1.
        block.answer = 1;
        return HostProtocol::kDone;
    case HostProtocol::kEditorGetHostWindow:
        block.hostWindow = reinterpret_cast<uintptr_t>(hostWindow_);
        return HostProtocol::kDone;
    case HostProtocol::kEditorHostMessage:
        block.messageResult = editor_ && !elsewhere && editor_->HandleHostMessage(block.message) ? 1 : 0;
        return HostProtocol::kDone;
    case HostProtocol::kEditorMove:
        if (editor_ && !elsewhere && editor_->GetDSPFrame() != nullptr && editor_->GetHostWindow() != nullptr) {
            // The editor's place inside the host's window, in the host window's client coordinates.
            const UI::Rect client = editor_->GetHostWindow()->GetClientRect();
            editor_->GetHostWindow()->SetBounds(static_cast<int32_t>(block.firstValue),
                                                static_cast<int32_t>(block.secondValue), client.x2 - client.x1 + 1,
                                                client.y2 - client.y1 + 1);
        }
        return HostProtocol::kDone;
    case HostProtocol::kEditorResize:
        if (editor_ && !elsewhere && editor_->GetHostWindow() != nullptr) {
            // Held to the window system's range: the size goes on through sums and float roundings.
            const int32_t width = Win::ClampCoordinate(block.width);
            const int32_t height = Win::ClampCoordinate(block.height);
            // The host's size is in the editor's points; its window is sized in pixels.
            UI::Native::HostWindow* host = editor_->GetHostWindow();
            const float scale = host->GetDisplayScale() > 0.0f ? host->GetDisplayScale() : 1.0f;
            const auto pixels = [scale](int32_t points) {
                return Win::ClampCoordinate(std::llround(static_cast<double>(points) * scale));
            };
            const UI::Rect client = host->GetClientRect();
            host->SetBounds(client.x1, client.y1, pixels(width), pixels(height));
            editor_->OnHostResized(width, height);
        }
        return HostProtocol::kDone;
    case HostProtocol::kEditorClampSize: {
        const auto clamp = [](int32_t value, std::optional<int32_t> low, std::optional<int32_t> high) {
            double result = static_cast<double>(value);
            if (low)
                result = std::max(static_cast<double>(*low), result);
            if (high)
                result = std::min(static_cast<double>(*high), result);
            return static_cast<int32_t>(result);
        };
        const PluginDefinition& product = instance_.GetProductDefinition();
        block.width = clamp(block.width, product.GetMinEditorWidth(), product.GetMaxEditorWidth());
        block.height = clamp(block.height, product.GetMinEditorHeight(), product.GetMaxEditorHeight());
        return HostProtocol::kDone;
    }
    case HostProtocol::kEditorClear:
        block.cleared = 0;
        block.answer = 1;
        return HostProtocol::kDone;
    default:
        return HostProtocol::kOutOfRange;
    }
}

void PluginEditorHost::TellSettingsDamage()
{
    // The store read what it could of a damaged file; the user hears of it in the first editor
    // that opens after, rather than from the error stream alone.
    auto* files = dynamic_cast<Registry::FileStore*>(&instance_.GetSettings()->Root());
    const std::string notice = files != nullptr ? files->TakeDamageNotice() : std::string();
    if (notice.empty())
        return;
    std::u16string text = Win::Utf16FromUtf8(notice);
    std::u16string title = Win::Utf16FromUtf8(instance_.GetProductDefinition().GetProductName().Bytes());
    instance_.RunOutsideLocks([this, text = std::move(text), title = std::move(title)] {
        // Over the editor when it is still open; a host that closed it meanwhile still hears.
        Win::MessageBoxW(editor_ ? hostWindow_ : nullptr, text.c_str(), title.c_str(),
                         Win::MB_OK | Win::MB_ICONWARNING);
    });
}

bool PluginEditorHost::OpenEditor(Win::HWND parent, uint32_t firstValue, uint32_t secondValue, uint32_t hostWindowValue,
                                  uint32_t frameFlag,
                                  const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState,
                                  bool trackAllocations)
{
    if (editor_)
        return false;
    // UI code for the whole opening: the idle work and the canvas's ticks wait meanwhile.
    const Atomic::CriticalSection::ScopedLock ui(instance_.GetUICriticalSection());
    const UI::GuardUse inside(instance_.GetUIGuard());
    // The settings the opening writes (the editor's, the canvas's, the analytics day) go in one save.
    const Registry::Burst burst(instance_.GetSettings()->Root());
    editorThread_.store(std::this_thread::get_id());
    insideEditorOpen_ = true;
    // However the opening ends: nothing selected, out of the opening.
    const AtScopeEnd end{[this] {
        insideEditorOpen_ = false;
        Util::GlobalSelection::Set(Util::GlobalSelection::None{});
    }};
    if (trackAllocations) {
        Util::GlobalSelection::Set(Util::GlobalSelection::All{});
        void* callers[3] = {};
        if (Util::CaptureCallerAddresses(callers) >= 2)
            instance_.GetDiagnostics().SetEditorAddress(reinterpret_cast<uint64_t>(callers[1]));
    }
    try {
        BuildEditor(parent, firstValue, secondValue, hostWindowValue, frameFlag, nativeState);
    } catch (...) {
        // A main window that cannot be built (an expiring canvas, a failed construction) leaves no
        // editor: a later opening may succeed.
        DestroyEditor();
        return false;
    }
    return true;
}

void PluginEditorHost::BuildEditor(Win::HWND parent, uint32_t firstValue, uint32_t secondValue,
                                   uint32_t hostWindowValue, uint32_t frameFlag,
                                   const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState)
{
    if (!canvas_)
        MakeCanvas();
    // What the layouts may make is counted over this opening, whatever an earlier one made.
    canvas_->ResetLayoutBudget();
    // The animation service is chosen when the native window is made.
    std::shared_ptr<UI::MainPluginWindowNativeState> state = nativeState;
    if (!state) {
        state = std::make_shared<UI::MainPluginWindowNativeState>();
        state->animationMode = UI::Native::HostWindowWindows::DefaultAnimationMode();
    }
    editor_.reset(instance_.MakeMainWindow(parent, firstValue, secondValue, state));
    if (!editor_)
        throw std::runtime_error("no main window");
    openValues_ = {parent, firstValue, secondValue, hostWindowValue, frameFlag};
    editor_->BuildUI();
    if (UI::DSPFrame* frame = editor_->GetDSPFrame())
        frame->SetPaintEnabled(true);
    const int32_t interval = editor_->GetTickInterval();
    canvas_->SetTickInterval(static_cast<uint32_t>(std::max<int32_t>(1, interval)), true);
    if (!canvas_->IsTickTimerRunning())
        canvas_->StartTickTimer();
    UI::Native::HostWindow* host = editor_->GetHostWindow();
    if (host != nullptr)
        host->SetOptionFlag(hostWindowValue != 0);
    ForwardUnusedKeysTo(host, parent);
    static_cast<void>(frameFlag);
    hostWindow_ = host != nullptr && host->GetNativeHandle() != nullptr ? host->GetNativeHandle() : parent;
    instance_.SetEditorWindow(hostWindow_);
    editor_->Update();
    displayPoll_ = UI::Native::HostWindowWindows::MakeDisplayPoll(kDisplayPollMs);
}

void PluginEditorHost::ForwardUnusedKeysTo(UI::Native::HostWindow* host, Win::HWND parent)
{
    auto* native = dynamic_cast<UI::Native::HostWindowWindows*>(host);
    if (native == nullptr || parent == nullptr || native->GetNativeHandle() == nullptr)
        return;
    // Sent, so that the host has the key before the next one; as many steps up as the editor's
    // window is below the host's.
    uint32_t levels = 0;
    for (Win::HWND window = native->GetNativeHandle(); window != parent; ++levels) {
        window = Win::GetParent(window);
        if (window == nullptr)
            return;
    }
    native->SetUnhandledKeyForwarding(levels, false);
}

void PluginEditorHost::DestroyEditor()
{
    // The canvas and its tip's window stay for the next opening: a tip shown now goes with the
    // editor.
    if (canvas_)
        canvas_->CancelToolTip();
    displayPoll_.reset();
    hostWindow_ = nullptr;
    editor_.reset();
    instance_.SetEditorWindow(nullptr);
    // The host's own window stays; only the system's record of it goes, after the editor in it.
    if (adoptedParent_ != nullptr && !reopening_) {
        Win::DestroyWindow(adoptedParent_);
        adoptedParent_ = nullptr;
    }
}

void PluginEditorHost::MakeCanvas()
{
    const PluginDefinition& product = instance_.GetProductDefinition();
    UI::LayoutCacheSettings cache;
    cache.enabled = false;
    // What the canvas makes of the layers above the core (the classic controls' creators, which it
    // copies as it is made; the design tool of each of its frames; the palette editor and the
    // Design Aid), before it is made.
    UI::InstallDesignTool();
    auto canvas = std::make_shared<UI::Canvas>(product.GetProductCode(), product.GetVersionNumber(),
                                               String(kLayoutFolder), cache);
    canvas->SetUIGuard(instance_.GetUIGuard());
    Command::CommandManager& commands = canvas->GetCommandManager();
    ConnectAdaptedSlot(commands.AddCommand(String(Command::EnableAnalyticsCommand::kName)),
                       instance_.GetEditorTracker(), [this](Command::CommandInvocation& invocation) {
                           auto* enable = dynamic_cast<Command::EnableAnalyticsCommand*>(&invocation);
                           if (enable == nullptr)
                               return false;
                           instance_.GetAnalytics().SetEnabled(enable->enabled);
                           return true;
                       });
    ConnectAdaptedSlot(commands.AddCommand(String(Command::PostEventCommand::kName)), instance_.GetEditorTracker(),
                       [this](Command::CommandInvocation& invocation) {
                           auto* post = dynamic_cast<Command::PostEventCommand*>(&invocation);
                           if (post == nullptr)
                               return false;
                           instance_.GetAnalytics().PostEvent(post->event, post->immediate);
                           return true;
                       });
    if (Controller::StringParamConfigFile* setting = canvas->GetResourceOverrideSetting())
        setting->GetSignal().Connect(instance_.GetEditorTracker(),
                                     [this](String&) { instance_.WatchReinstantiateFiles(); });
    canvas_ = std::move(canvas);
    editorInbox_ = std::make_unique<IPC::ThreadInbox>();
    PostOpeningEvents();
    instance_.AttachEditorCanvas(*canvas_);
}

void PluginEditorHost::PostOpeningEvents()
{
    Analytics::AnalyticsManager& analytics = instance_.GetAnalytics();
    if (analytics.PostUseFrequencyEvent(*instance_.GetSettings(),
                                        String("%1 (Days)").Arg(instance_.GetProductDefinition().GetProductCode()))) {
        const PluginEditorSide::HostIdentity host = instance_.IdentifyHost();
        if (!host.name.IsEmpty()) {
            const String label =
                host.name.ToLower() + String(" %1").Arg(host.version ? String::Number(*host.version) : String(""));
            Analytics::Event event("Plugin Host", label, true);
            event.SetCustomDimension(4, label);
            analytics.PostEvent(event, true);
        }
        hostEventPosted_ = true;
    }
    analytics.PostEvent(Analytics::Event("Channel Config", DSP::GetChannelConfigName(instance_.GetChannelConfig()),
                                         static_cast<uint32_t>(instance_.GetChannelCount())),
                        true);
}

void PluginEditorHost::PostClosingEvents()
{
    // The host's tempo as the last block gave it, from the copy the processing thread publishes for
    // this side (the element host's own record lives only inside a block, on that thread); 0 when
    // it gives none, or none that a float holds.
    const std::optional<DSP::HostTransport> transport = instance_.GetLastBlockTransport();
    const double tempo = DSP::Transport::GetTempo(transport ? &*transport : nullptr).value_or(0.0);
    const bool fits = tempo <= static_cast<double>(std::numeric_limits<float>::max());
    instance_.GetAnalytics().PostSessionEvents(instance_.GetSampleRate(), fits ? static_cast<float>(tempo) : 0.0f,
                                               PluginCore::GetFormatDisplayName(instance_.GetFormatNumber()));
}

void PluginEditorHost::CloseEditor(bool save)
{
    if (!editor_)
        return;
    if (hostEventPosted_)
        PostClosingEvents();
    const Atomic::CriticalSection::ScopedLock ui(instance_.GetUICriticalSection());
    const UI::GuardUse inside(instance_.GetUIGuard());
    const Registry::Burst burst(instance_.GetSettings()->Root());
    if (save)
        instance_.SaveRegistryParams();
    closedEditorFaces_ = Brisvel::Typeface::OpenFaces();
    DestroyEditor();
    instance_.AfterEditorClosed();
}

void PluginEditorHost::RestorePendingState()
{
    if (!editor_)
        return;
    const OpenValues values = openValues_;
    {
        const Util::ScopedFlag reopening(reopening_, true, false);
        CloseEditor(false);
    }
    instance_.LoadRegistryParams();
    Reopen(values);
}

std::optional<PluginEditorHost::OpenValues> PluginEditorHost::CloseForRebuild()
{
    const bool editorHere = EditorOfThisThread() != nullptr;
    const OpenValues reopen = openValues_;
    if (editorHere) {
        // The host's parent stays for the opening below; should that fail, it goes with the editor.
        const Util::ScopedFlag keepParent(reopening_, true, false);
        CloseEditor(false);
    } else if (editor_)
        reopenEditor_ = true;
    if (!editorHere)
        return std::nullopt;
    return reopen;
}

void PluginEditorHost::Reopen(const OpenValues& values)
{
    OpenEditor(values.parent, values.firstValue, values.secondValue, values.hostWindowValue, values.frameFlag, nullptr,
               false);
}

void PluginEditorHost::RunPendingRebuild()
{
    if (reopenEditor_) {
        reopenEditor_ = false;
        RestorePendingState();
    }
}

UI::MainPluginWindow* PluginEditorHost::EditorOfThisThread() const
{
    // The windows belong to the thread that opened them; the selectors open to the processing
    // thread as well find no editor there rather than touch it beside its owner, who may be
    // closing it.
    if (std::this_thread::get_id() != editorThread_.load())
        return nullptr;
    return editor_.get();
}

UI::DSPFrame* PluginEditorHost::FrameOfThisThread() const
{
    UI::MainPluginWindow* editor = EditorOfThisThread();
    return editor != nullptr ? editor->GetDSPFrame() : nullptr;
}

bool PluginEditorHost::EditorElsewhere() const
{
    return editor_ && std::this_thread::get_id() != editorThread_.load();
}

bool PluginEditorHost::PostToEditorThread(std::function<void()> call)
{
    return editorInbox_ && !editorInbox_->OnItsThread() && editorInbox_->Post(std::move(call));
}

void PluginEditorHost::EditorKeyEvent(void* args)
{
    if (args == nullptr)
        return;
    auto& block = *static_cast<HostProtocol::KeyBlock*>(args);
    UI::DSPFrame* frame = FrameOfThisThread();
    if (frame == nullptr) {
        block.handled = 0;
        return;
    }
    block.handled = frame->HandleKey(block.kind, block.key, static_cast<char16_t>(block.character), block.modifiers,
                                     block.repeat != 0)
                        ? 1
                        : 0;
}

void PluginEditorHost::EditorMouseEvent(void* args)
{
    if (args == nullptr)
        return;
    auto& block = *static_cast<HostProtocol::MouseBlock*>(args);
    UI::DSPFrame* frame = FrameOfThisThread();
    if (frame == nullptr) {
        block.handled = 0;
        return;
    }
    UI::MainPluginWindow* editor = EditorOfThisThread();
    // A host's coordinates are held to the window system's range before the frame adds to them.
    UI::Point point(Win::ClampCoordinate(block.x), Win::ClampCoordinate(block.y));
    if (block.useCursorPosition != 0 && editor->GetHostWindow() != nullptr &&
        editor->GetHostWindow()->GetNativeHandle() != nullptr) {
        Win::POINT cursor{};
        if (Win::GetCursorPos(&cursor) && Win::ScreenToClient(editor->GetHostWindow()->GetNativeHandle(), &cursor))
            point = UI::Point(cursor.x, cursor.y);
    }
    block.handled = frame->HandleMouseEvent(block.kind, point, block.flags, block.dx, block.dy) ? 1 : 0;
}

int32_t PluginEditorHost::FindParameterAtPoint(void* args)
{
    if (args == nullptr)
        return HostProtocol::kNullBlock;
    auto& block = *static_cast<HostProtocol::PointBlock*>(args);
    block.found = 0;
    UI::DSPFrame* frame = FrameOfThisThread();
    if (frame == nullptr || !instance_.GetHostParameters())
        return HostProtocol::kDone;
    const std::vector<UI::ControllerRecord> records =
        frame->CollectControllers(UI::Point(Win::ClampCoordinate(block.x), Win::ClampCoordinate(block.y)));
    if (records.size() != 1)
        return HostProtocol::kDone;
    if (const std::optional<uint32_t> index =
            instance_.GetHostParameters()->FindAutomatableIndex(records.front().element, records.front().paramName)) {
        block.parameterIndex = *index;
        block.found = 1;
    }
    return HostProtocol::kDone;
}

bool PluginEditorHost::NotifyParameterGroup(uint32_t kind, uint32_t flags,
                                            const std::vector<UI::ControllerRecord>& controllers)
{
    const bool sent = kind == 0 || kind == 1 || kind == 3 || kind == 4 ||
                      (kind == 6 && (flags & (UI::DSPFrame::kFlagBit1 | UI::DSPFrame::kFlagBit4)) != 0);
    if (!sent || !instance_.GetHostParameters())
        return false;
    HostProtocol::ParameterGroupNoticeBlock notice{};
    for (const UI::ControllerRecord& record : controllers) {
        if (notice.count == HostProtocol::ParameterGroupNoticeBlock::kMaxIndices)
            break;
        if (const std::optional<uint32_t> index =
                instance_.GetHostParameters()->FindAutomatableIndex(record.element, record.paramName))
            notice.indices[notice.count++] = *index;
    }
    if (notice.count == 0)
        return false;
    notice.mode = kind == 0 || kind == 3 ? 0u : kind == 1 || kind == 4 ? 2u : 1u;
    notice.secondary = kind == 6 ? ((flags & UI::DSPFrame::kFlagBit1) == 0 ? 1u : 0u) : (kind > 1 ? 1u : 0u);
    notice.flag16 = flags & 16u;
    notice.flag8 = flags & 8u;
    notice.flag64 = flags & 64u;
    notice.flag32 = flags & 32u;
    notice.result = 0;
    const int32_t answer = instance_.SendParameterGroupNotice(notice);
    return answer == 0 && notice.result != 0;
}
