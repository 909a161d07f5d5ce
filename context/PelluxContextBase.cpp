/*
 * Builds an instance's parameters, key-value roots and published descriptions, and rebuilds what
 * depends on the DSP root when that root is swapped. Initialize fills a root map once;
 * RegisterKeyValueRoots hands its entries to the canvas, and the descriptions are assembled from
 * paths looked up in the same map. The map stores raw pointers to objects that members own, so an
 * entry has to be replaced or withdrawn along with its object. With an IPC interface, Refresh and
 * SetState rebuild the descriptions at once but only flag the publisher's restart, which OnTimer
 * carries out. A new DSP root comes in through DetachDspRoot, then AttachDspRoot.
 */
#include "context/PelluxContextBase.h"

#include <cmath>
#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/EnumReflection.h"
#include "context/OutputGainParamStorage.h"
#include "context/messaging/IPCPublisherCreator.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/PelluxIPCInterface.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/AnyToParam.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/ValueRange.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "ui/controllers/CommonOptionsController.h"
#include "ui/controllers/HistoryStateController.h"
#include "product/ModuleType.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Color.h"
#include "ui/help/HelpManager.h"

namespace Context {

namespace {

// The frequency scales of the analyser displays, in their stored order.
std::vector<String> FreqScaleNames()
{
    // The position in this list is the stored value, so reordering the names would change the
    // meaning of saved settings; Initialize allows 0 to 3 for these four.
    return {String("Mel"), String("Log"), String("Ext-log"), String("Flat-log")};
}

// What the message client announces of the instance; fixed, whatever rate the host runs at.
constexpr float kClientSampleRate = 44100.0f;
constexpr uint32_t kClientChannelCount = 2;
// The channel-configuration codes and the sampling rates the descriptions can carry.
constexpr unsigned int kMaxChannelConfig = 36;
constexpr float kMinSamplingRate = 1.0f;
constexpr float kMaxSamplingRate = 192000.0f;
constexpr float kOutputGainMinimum = -20.0f;
constexpr float kOutputGainMaximum = 10.0f;
// Only the dots separate keys, the spaces belong to the names: "dsp", then "Gain Output", then
// "Gain Output Locked".
constexpr const char* kOutputGainPath = "dsp.Gain Output.Gain Output Locked";
constexpr const char* kSpectrumTypePath = "dsp.Spectrum.Spectrum Type";
constexpr const char* kAudioStreamerName = "Smooth Audio Streamer";
// Two descriptions are published side by side: CreateInstanceDescription announces this version,
// the legacy map the one below.
constexpr const char* kCurrentVersion = "2.0.1";
constexpr const char* kLegacyVersion = "1.0.0";
constexpr const char* kUserVisiblePluginType = "Pellux";

std::shared_ptr<Controller::Param<String>> TextParam(const String& text)
{
    // Each call makes a separate parameter with its own memory storage; the caller has to keep the
    // pointer, because the maps store only the raw address.
    return std::make_shared<Controller::Param<String>>(std::make_unique<Controller::ParamMemoryStorage<String>>(text));
}

boost::any AsKVC(Controller::KVCObject* object)
{
    // boost::any_cast matches the exact stored type, so the argument's conversion to KVCObject*
    // matters: wrapped directly, a Param<String>* and a Param<float>* would be two different types
    // to a reader.
    return boost::any(object);
}

using AudioProvider = DSP::Meter::MeterResultProvider<DSP::Meter::DataStreamResult>;

// The accent colour's text, as a colour property writes it: "RRGGBB" without an alpha of 255.
String SpectrumColorText()
{
    // Rounds instead of truncating, since 27 / 255 * 255 in float arithmetic may land just below
    // 27 and would then lose a whole step.
    const auto channel = [](float value) { return static_cast<uint32_t>(std::lround(value * 255.0f)); };
    // Alpha takes the top byte, then red, green and blue: 255, 27, 174 and 216 pack to 0xFF1BAED8,
    // whose text is "1BAED8".
    const uint32_t argb =
        channel(1.0f) << 24 | channel(27.0f / 255.0f) << 16 | channel(174.0f / 255.0f) << 8 | channel(216.0f / 255.0f);
    return UI::ColorToString(argb, false);
}

}  // namespace

std::vector<String> PelluxContextBase::ModuleNames()
{
    // Names keep the order of the reflected enum, and the panel and module parameters start at
    // index 0, the first of them.
    std::vector<String> names;
    for (const char* name : EnumReflection<ProductConstants::ModuleType>::Names())
        names.emplace_back(name);
    return names;
}

PelluxContextBase::PelluxContextBase(std::shared_ptr<UI::CanvasUICodeToken> token,
                                     std::shared_ptr<Controller::PelluxKVCHolder> holder, Settings settings)
    : ContextBase(std::move(token)), settings_(std::move(settings)), holder_(std::move(holder))
{
    // Without a holder from outside the context makes its own and owns the key-value coding. Only
    // then does it create the root map, the common options and the IPC objects, and register roots
    // with a canvas. The flag has to be set before ResetControllerMap below, which otherwise
    // leaves the holder's map alone.
    if (holder_ == nullptr) {
        holder_ = std::make_shared<Controller::PelluxKVCHolder>();
        ownsKeyValueCoding_ = true;
    }
    trackName_ = std::make_unique<Controller::Param<String>>(
        std::make_unique<Controller::ParamMemoryStorage<String>>(String("")));
    instanceName_ = settings_.instanceName;
    edition_ = settings_.edition;
    helpManager_ = std::make_shared<Help::HelpManager>(settings_.helpLocation);
    autoGainHandling_ = true;
    paramsHolder_ = std::make_unique<Controller::SerializedParamsHolder>("PelluxContextBase Params");
    // No root map exists yet, so this only resets the holder's controller map; Initialize puts it
    // under its key later.
    ResetControllerMap();

    const std::vector<String> modules = ModuleNames();
    paramsHolder_->AddEnumParam(kCurrentPanel, 0, modules);
    paramsHolder_->AddEnumParam(kPreviousPanel, 0, modules);

    globalUI_ = std::make_shared<Controller::SerializedParamsHolder>("GlobalState");
    const Range& height = settings_.height;
    // The size parameters live in members of their own; Initialize passes their raw pointers to
    // the global UI group, which must therefore be released before them.
    pluginHeight_ = std::make_shared<Controller::FloatParamMemory>(
        height.defaultValue, value_range<float>(height.minimum, height.maximum), String(""));
    const Range& width = settings_.width;
    pluginWidth_ = std::make_shared<Controller::FloatParamMemory>(
        width.defaultValue, value_range<float>(width.minimum, width.maximum), String(""));
}

void PelluxContextBase::SetHistoryDelegate(Util::HistoryDelegate* delegate)
{
    // Read only by Initialize, so a delegate set after that call gets no history controller.
    historyDelegate_ = delegate;
}

PelluxContextBase::~PelluxContextBase()
{
    // Reverse order of the members, spelled out where it matters. The inter-instance objects go
    // first: the publisher watches parameters of the groups, the descriptions and the DSP set, and
    // says "rkvc.goodbye" while the interface still holds the client.
    creatorConnections_.clear();
    messageClient_.reset();
    ipcInterface_.reset();
    trackName_.reset();
    legacyType_.reset();
    legacyVersion_.reset();
    legacyMap_.reset();
    pluginType_.reset();
    // The group's persistent parameters follow the size members, so they go first, that none of
    // them ever follows a destroyed parameter; the controllers go before the DSP set's roots (the
    // plug-in's) do.
    bypassAutoGain_.reset();
    commonOptions_.reset();
    historyController_.reset();
    globalUI_.reset();
    rootMap_.reset();
    description_ = InstanceDescription();
    samplingRate_.reset();
    channelConfig_.reset();
    pluginWidth_.reset();
    pluginHeight_.reset();
    paramsHolder_.reset();
}

void PelluxContextBase::MakeBypassAutoGainController()
{
    // The old controller goes first, so that turning the handling off, or a root that is not a
    // PelluxDSPSet, leaves none behind. The cast also yields null for a null root.
    bypassAutoGain_.reset();
    if (!autoGainHandling_)
        return;
    // The controller is built on a reference to the set, which is why DetachDspRoot drops it
    // before letting go of the root.
    if (auto* const set = dynamic_cast<DSP::PelluxDSPSet*>(dspRoot_))
        bypassAutoGain_ = std::make_shared<Controller::BypassAutoGainController>(*set);
}

void PelluxContextBase::PutDspRoots()
{
    if (rootMap_ == nullptr || dspRoot_ == nullptr)
        return;
    // The value is stored as a KeyValueCoding pointer, not as the concrete set, so that readers of
    // the map find one type under each root.
    rootMap_->SetValueForKey(kDspKey, boost::any(dspRoot_));
    // Meter windows bind "meter.<element>.<stream>" paths through it.
    if (auto* meters = dynamic_cast<Controller::MeterKeyValueSource*>(dspRoot_)) {
        // A root may offer no meter container; the meter key is then not written.
        if (Controller::KeyValueCoding* const container = meters->GetMeterKeyValueCoding())
            rootMap_->SetValueForKey(kMeterKey, boost::any(container));
    }
}

void PelluxContextBase::Initialize(Controller::KeyValueCoding* dspRoot, Util::ConfigFile* configFile)
{
    // The groups and the roots are made once; the instance starts again after every stop, and a
    // second set of parameters would drop the ones that the editor holds.
    if (initialized_)
        return;
    // Both pointers are kept without ownership and must stay valid while the context uses them;
    // the DSP root can be exchanged later, the config file is set only here.
    dspRoot_ = dspRoot;
    configFile_ = configFile;
    if (ownsKeyValueCoding_) {
        commonOptions_ = std::make_shared<Controller::CommonOptionsController>(configFile_, settings_.updateService);
        commonOptions_->CheckForUpdates(edition_ == 0 ? Controller::CommonOptionsController::Edition::Top
                                                      : Controller::CommonOptionsController::Edition::Middle);
    }
    // On this first run the hook finds no root map; when Refresh calls it again, an owning context
    // already has one.
    OnCreateControllers();
    MakeBypassAutoGainController();

    if (ownsKeyValueCoding_) {
        rootMap_ = std::make_shared<Controller::KeyValueCodingMap>();
        // The DSP and meter roots go in before InitializeIPC, because the descriptions look up the
        // output gain, the spectrum type and the audio stream through this map.
        PutDspRoots();
        rootMap_->SetValueForKey(kControllerKey,
                                 boost::any(static_cast<Controller::KeyValueCoding*>(holder_->controllerMap.get())));

        // The store belongs to the instance and outlives the context: shared without ownership.
        std::shared_ptr<Util::ConfigFile> store(std::shared_ptr<Util::ConfigFile>(), configFile_);
        // An enum parameter backed by the config file; its range of 0 to 3 has to match the number
        // of names in FreqScaleNames.
        globalUI_->AddConfigFileEnumParam(kFreqScaleType, kDefaultFreqScale, value_range<unsigned int>(0, 3),
                                          FreqScaleNames(), std::move(store));
        globalUI_->AddFloatParam(kPluginHeight, pluginHeight_.get());
        globalUI_->AddFloatParam(kPluginWidth, pluginWidth_.get());
        globalUI_->AddEnumParam(kSelectedModule, 0, ModuleNames());
        rootMap_->SetValueForKey(kGlobalUIKey, boost::any(static_cast<Controller::KeyValueCoding*>(globalUI_.get())));
        // An instance without a name takes no part in IPC: ipcInterface_ stays null, and saving,
        // loading and the timer skip their IPC steps.
        if (instanceName_)
            InitializeIPC();
    }

    if (historyDelegate_ != nullptr) {
        Controller::HistoryStateController::Settings history = Controller::HistoryStateController::DefaultSettings();
        history.notifyOnDestroy = true;
        historyController_ = std::make_shared<Controller::HistoryStateController>(historyDelegate_, std::move(history));
        historyController_->SetCurrentEntry(std::nullopt);
        historyController_->HistoryChanged.Emit();
    }
    // Set last: until then Refresh, ResetControllers, DetachDspRoot and AttachDspRoot return
    // without doing anything.
    initialized_ = true;
}

void PelluxContextBase::SetCanvas(UI::Canvas* canvas)
{
    // Only stores the pointer; the roots reach the canvas when RegisterKeyValueRoots runs.
    canvas_ = canvas;
}

Util::Dictionary PelluxContextBase::GetState()
{
    Util::Dictionary state;
    // UUID and name are written only with an IPC interface, so the state of an instance without
    // one holds just the two parameter groups.
    if (ipcInterface_ != nullptr) {
        if (const std::shared_ptr<RemoteKVC::Publisher>& publisher = ipcInterface_->GetPublisher())
            state[kPluginUUID] = Util::Value(publisher->GetUUID().ToString());
        if (Controller::Param<String>* name = FindPluginNameParam())
            state[kPluginName] = Util::Value(name->GetValue());
    }
    state[kParamsKey] = Util::Value(paramsHolder_->SaveState());
    state[kGlobalUIKey] = Util::Value(globalUI_->SaveState());
    return state;
}

Util::Dictionary PelluxContextBase::GetDefaultState()
{
    Util::Dictionary state;
    // Takes the configured name, not the current one, which may have been made unique or edited.
    // The UUID is left out, as it identifies a single instance while a default state can be loaded
    // into several.
    if (ipcInterface_ != nullptr && instanceName_)
        state[kPluginName] = Util::Value(*instanceName_);
    state[kParamsKey] = Util::Value(paramsHolder_->SaveDefaultState());
    state[kGlobalUIKey] = Util::Value(globalUI_->SaveDefaultState());
    return state;
}

void PelluxContextBase::SetState(Util::Dictionary state)
{
    // Without an IPC interface a saved UUID and name are ignored, and the parameter groups below
    // still load.
    if (ipcInterface_ != nullptr) {
        if (std::optional<String> uuid = state.GetString(kPluginUUID)) {
            // Refused when a reachable instance holds it: this one keeps its own and still
            // rebuilds, so that the descriptions show whichever UUID it publishes under.
            if (const std::shared_ptr<RemoteKVC::Publisher>& publisher = ipcInterface_->GetPublisher())
                publisher->SetUUID(Util::QxUUID::FromString(*uuid));
            // A null UUID is enough here: with the interface in place, CreateInstanceDescription
            // reads the UUID from the publisher, so it has to run after SetUUID.
            PublishInstanceDescriptions(Util::QxUUID());
            // The restart itself waits for OnTimer, so several state loads or refreshes between
            // two ticks cost one restart.
            republishPending_ = true;
        }
        if (std::optional<String> name = state.GetString(kPluginName)) {
            // The name parameter survives the rebuild above and both descriptions point at it, so
            // setting it now needs no further rebuild.
            if (Controller::Param<String>* param = FindPluginNameParam())
                param->SetValue(std::move(*name));
        }
    }
    if (std::optional<Util::Dictionary> global = state.GetDictionary(kGlobalUIKey))
        globalUI_->LoadState(std::move(*global));
    if (std::optional<Util::Dictionary> params = state.GetDictionary(kParamsKey))
        paramsHolder_->LoadState(std::move(*params));
}

void PelluxContextBase::SetDefaultState(Util::Dictionary state)
{
    // Applies the name and the parameter group only; the UUID the instance publishes under is not
    // touched.
    if (ipcInterface_ != nullptr) {
        if (std::optional<String> name = state.GetString(kPluginName)) {
            if (Controller::Param<String>* param = FindPluginNameParam())
                param->SetValue(std::move(*name));
        }
    }
    if (std::optional<Util::Dictionary> params = state.GetDictionary(kParamsKey))
        paramsHolder_->LoadState(std::move(*params));
}

void PelluxContextBase::RegisterKeyValueRoots()
{
    // Safe to call repeatedly: rootsRegistered_ is true only between a registration and its
    // removal, so the roots are never added twice.
    if (!ownsKeyValueCoding_ || canvas_ == nullptr || rootMap_ == nullptr || rootsRegistered_)
        return;
    const bool withDsp = RegistersDspRoot();
    for (const auto& [key, value] : rootMap_->GetMap()) {
        // The DSP root is held back when RegistersDspRoot says no; the other roots are still
        // handed over.
        if (key == kDspKey && !withDsp)
            continue;
        canvas_->AddKeyValueCodingChild(key, value);
    }
    rootsRegistered_ = true;
    // Called after the flag is set, so the hook may rely on the canvas holding the roots.
    OnKeyValueRootsRegistered();
}

void PelluxContextBase::UnregisterKeyValueRoots()
{
    if (!ownsKeyValueCoding_ || canvas_ == nullptr || rootMap_ == nullptr || !rootsRegistered_)
        return;
    const bool withDsp = RegistersDspRoot();
    // Removal walks the present root map, so a key must still be in the map at this point; one
    // erased earlier would stay with the canvas.
    for (const auto& entry : rootMap_->GetMap()) {
        if (entry.first == kDspKey && !withDsp)
            continue;
        canvas_->RemoveKeyValueCodingChild(entry.first);
    }
    rootsRegistered_ = false;
}

void PelluxContextBase::RegisterKeyValueRoots(UI::Canvas* canvas)
{
    // Unregistering works on canvas_, so it has to happen before the new canvas overwrites it.
    // With the same canvas nothing is removed, and with null the roots are just withdrawn.
    if (canvas != canvas_)
        UnregisterKeyValueRoots();
    SetCanvas(canvas);
    RegisterKeyValueRoots();
}

void PelluxContextBase::ResetControllerMap()
{
    // The canvas holds a raw pointer to the controller map, so the roots are withdrawn before that
    // map is reset. They stay withdrawn until the next RegisterKeyValueRoots, which Refresh also
    // calls.
    UnregisterKeyValueRoots();
    // A holder passed in from outside is shared, and its map is not this context's to reset.
    if (!ownsKeyValueCoding_)
        return;
    holder_->ResetControllerMap();
    // The root entry is a plain pointer and does not follow the holder, so it is written again
    // from the holder's present map.
    if (rootMap_ != nullptr)
        rootMap_->SetValueForKey(kControllerKey,
                                 boost::any(static_cast<Controller::KeyValueCoding*>(holder_->controllerMap.get())));
}

void PelluxContextBase::ResetControllers()
{
    if (initialized_)
        ResetControllerMap();
}

void PelluxContextBase::Refresh()
{
    if (!initialized_)
        return;
    // Control runs from the DSP set outwards: the auto-gain controller, the other controllers, the
    // canvas roots, then the descriptions. As the roots are registered by then, HandRootToCanvas
    // can swap the rebuilt descriptions in.
    MakeBypassAutoGainController();
    OnCreateControllers();
    RegisterKeyValueRoots();
    if (ipcInterface_ != nullptr) {
        PublishInstanceDescriptions(Util::QxUUID());
        republishPending_ = true;
        // The signal source comes from the DSP root, so the connections are made anew for
        // whichever root is current.
        ConnectPublisherCreator();
    }
}

void PelluxContextBase::DetachDspRoot()
{
    if (!initialized_)
        return;
    // Everything that refers to the old set is released before dspRoot_ is cleared, as the set may
    // be destroyed once this returns.
    bypassAutoGain_.reset();
    // Comes before the keys are erased from the root map, because the removal finds what to take
    // from the canvas by walking that map.
    UnregisterKeyValueRoots();
    if (rootMap_ != nullptr) {
        rootMap_->RemoveValueForKey(kDspKey);
        rootMap_->RemoveValueForKey(kMeterKey);
    }
    if (ipcInterface_ != nullptr) {
        // The descriptions point into the old set through the output gain and the audio stream, so
        // they leave the root map before the publisher restarts on it.
        DropDescriptions();
        // A sibling's subscription keeps the old set's meters producing and watches its
        // parameters: it ends now, while they exist. The siblings see the set again through the
        // fresh publisher that AttachDspRoot's refresh asks for.
        ipcInterface_->RestartPublisher(Util::QxUUID());
    }
    creatorConnections_.clear();
    dspRoot_ = nullptr;
}

void PelluxContextBase::AttachDspRoot(Controller::KeyValueCoding* dspRoot)
{
    if (!initialized_)
        return;
    dspRoot_ = dspRoot;
    // The new root must be in the map before Refresh, whose descriptions resolve their "dsp." and
    // "meter." paths there.
    PutDspRoots();
    Refresh();
}

void PelluxContextBase::OnTimer()
{
    // The flag limits the work to ticks that follow a Refresh or a SetState with a UUID; other
    // ticks return here.
    if (ipcInterface_ == nullptr || !republishPending_)
        return;
    // The channel configuration may have changed since the descriptions were built, so it is read
    // again just before the publisher restarts.
    if (channelConfig_ != nullptr)
        channelConfig_->SetValue(CurrentChannelConfig());
    ipcInterface_->RestartPublisher(Util::QxUUID());
    // The context itself does not have to be a publisher creator; a derived class that also
    // implements the interface is found by this cross-cast and told of the restart.
    if (auto* creator = dynamic_cast<IPCPublisherCreator*>(this))
        creator->OnPublisherRestarted();
    republishPending_ = false;
}

void PelluxContextBase::InitializeIPC()
{
    pluginType_ = std::make_shared<Controller::StringParam>(
        std::make_unique<Controller::ParamMemoryStorage<String>>(String(kPluginTypeValue)));
    pluginType_->SetDefault(String(kPluginTypeValue));
    // The reduced edition stops with just the type parameter: no client, no interface and no
    // descriptions.
    if (edition_ == kReducedEdition)
        return;
    messageClient_ = std::make_shared<IPC::MessageClient_Plexhub>(kClientSampleRate, kClientChannelCount);
    if (auto* creator = dynamic_cast<IPCPublisherCreator*>(this))
        creator->OnMessageClientCreated(messageClient_);
    const Util::QxUUID uuid = Util::QxUUID::Create();
    // The interface does not exist yet, so the fresh UUID is passed in for the description.
    // Publishing first means that the root map already holds both descriptions when the interface
    // receives it.
    PublishInstanceDescriptions(uuid);
    ipcInterface_ = std::make_shared<PelluxIPCInterface>(rootMap_, messageClient_, uuid,
                                                         std::vector<String>{String(kPluginTypeValue)});
    // Siblings can be listed only through the interface, so the name starts as configured and is
    // made unique afterwards. The descriptions point at the parameter and need no rebuild;
    // instanceName_ has a value here, as Initialize checked.
    const std::vector<RemoteKVC::PublisherName> siblings = ipcInterface_->ListSiblingInstances();
    if (Controller::Param<String>* name = FindPluginNameParam())
        name->SetValue(RemoteKVC::MakeUniqueName(*instanceName_, siblings));
    ConnectPublisherCreator();
}

Controller::Param<String>* PelluxContextBase::FindPluginNameParam() const
{
    // Looked up by path on each call and not cached, so the result is null until
    // PublishInstanceDescriptions has added the parameter to the global UI group.
    const String path = String("%1.%2").Arg(kGlobalUIKey).Arg(kPluginName);
    return Controller::KeyValueCoding::FindByKeyPath<Controller::Param<String>>(rootMap_.get(), path);
}

unsigned int PelluxContextBase::CurrentChannelConfig() const
{
    // A null root fails the cast as well, so 0 covers three cases: no root, a root of another
    // kind, and a set that reports no configuration.
    if (const auto* set = dynamic_cast<const DSP::LazyLoadingDSPSet*>(dspRoot_)) {
        if (const std::optional<DSP::ChannelConfig> config = set->GetCurrentChannelConfig())
            return static_cast<unsigned int>(*config);
    }
    return 0;
}

float PelluxContextBase::CurrentSampleRate() const
{
    if (const auto* set = dynamic_cast<const DSP::LazyLoadingDSPSet*>(dspRoot_)) {
        if (const std::optional<float> rate = set->GetCurrentSampleRate())
            return *rate;
    }
    return 0.0f;
}

void PelluxContextBase::HandRootToCanvas(const char* key)
{
    // The canvas keeps what it was handed, not the root map: a rebuilt description replaces the
    // one it holds, which is about to go.
    if (!rootsRegistered_ || canvas_ == nullptr || rootMap_ == nullptr)
        return;
    // Before registration there is nothing to swap, since RegisterKeyValueRoots later hands over
    // the whole map.
    canvas_->RemoveKeyValueCodingChild(key);
    canvas_->AddKeyValueCodingChild(key, rootMap_->ValueForKey(key));
}

void PelluxContextBase::DropDescriptions()
{
    // The map entries are raw pointers, so they are erased before the objects behind them are
    // released. The channel and rate parameters are kept, for the next publication to update.
    if (rootMap_ != nullptr) {
        rootMap_->RemoveValueForKey(kLegacyDescriptionKey);
        rootMap_->RemoveValueForKey(kCurrentDescriptionKey);
    }
    legacyMap_.reset();
    legacyVersion_.reset();
    legacyType_.reset();
    description_ = InstanceDescription();
}

void PelluxContextBase::PublishInstanceDescriptions(const Util::QxUUID& uuid)
{
    if (rootMap_ == nullptr)
        return;
    // Made on the first publication and only updated later, so the address that the descriptions
    // hand out stays the same across rebuilds.
    if (channelConfig_ == nullptr)
        channelConfig_ =
            std::make_shared<Controller::EnumParamMemory>(0u, value_range<unsigned int>(0, kMaxChannelConfig));
    channelConfig_->SetValue(CurrentChannelConfig());
    if (samplingRate_ != nullptr)
        samplingRate_->SetValue(CurrentSampleRate());
    else
        samplingRate_ = std::make_shared<Controller::FloatParamMemory>(
            CurrentSampleRate(), value_range<float>(kMinSamplingRate, kMaxSamplingRate), String(""));

    // Added once and kept: the name is the user's (or the unique one), and the editor's name field
    // holds the parameter itself.
    if (FindPluginNameParam() == nullptr)
        globalUI_->AddStringParam(kPluginName, instanceName_.value_or(String("")));
    // The type parameter is likewise added once; a later publication finds it by path and leaves
    // it alone.
    const String typePath = String("%1.%2").Arg(kGlobalUIKey).Arg(kPluginType);
    if (Controller::KeyValueCoding::FindByKeyPath<Controller::Param<String>>(rootMap_.get(), typePath) == nullptr)
        globalUI_->AddStringParam(kPluginType,
                                  pluginType_ != nullptr ? pluginType_->GetValue() : String(kPluginTypeValue));
    rootMap_->SetValueForKey(kGlobalUIKey, boost::any(static_cast<Controller::KeyValueCoding*>(globalUI_.get())));
    Controller::Param<String>* const name = FindPluginNameParam();

    legacyMap_ = std::make_shared<Controller::KeyValueCodingMap>();
    legacyVersion_ = TextParam(String(kLegacyVersion));
    legacyType_ = TextParam(String(kUserVisiblePluginType));
    legacyMap_->SetValueForKey("version", AsKVC(legacyVersion_.get()));
    legacyMap_->SetValueForKey("name", AsKVC(name));
    legacyMap_->SetValueForKey("channelConfig", AsKVC(channelConfig_.get()));
    legacyMap_->SetValueForKey("samplingRate", AsKVC(samplingRate_.get()));
    legacyMap_->SetValueForKey("userVisiblePluginType", AsKVC(legacyType_.get()));
    Controller::KeyValueCoding* meters = nullptr;
    if (auto* source = dynamic_cast<Controller::MeterKeyValueSource*>(dspRoot_))
        meters = source->GetMeterKeyValueCoding();
    // The path becomes "Smooth Audio Streamer.SmoothAudioDataStream", relative to the meter
    // container; CreateInstanceDescription goes through the root map and so needs "meter." in
    // front.
    legacyMap_->SetValueForKey("audio",
                               boost::any(Controller::KeyValueCoding::FindByKeyPath<AudioProvider>(
                                   meters, String("{}.SmoothAudioDataStream").Replace("{}", kAudioStreamerName))));
    rootMap_->SetValueForKey(kLegacyDescriptionKey,
                             boost::any(static_cast<Controller::KeyValueCoding*>(legacyMap_.get())));
    HandRootToCanvas(kLegacyDescriptionKey);

    // Has to follow the steps above, because the new description takes the addresses of the name,
    // channel and rate parameters.
    description_ = CreateInstanceDescription(uuid);
    rootMap_->SetValueForKey(kCurrentDescriptionKey,
                             boost::any(static_cast<Controller::KeyValueCoding*>(description_.map.get())));
    HandRootToCanvas(kCurrentDescriptionKey);
    // Called last, when the root map and a registered canvas both hold the new descriptions.
    if (auto* creator = dynamic_cast<IPCPublisherCreator*>(this))
        creator->OnInstanceDescriptionsPublished();
}

PelluxContextBase::InstanceDescription PelluxContextBase::CreateInstanceDescription(const Util::QxUUID& uuid)
{
    InstanceDescription description;
    description.version = TextParam(String(kCurrentVersion));
    String mothership;
    // The publisher's UUID wins over the argument, which matters only while InitializeIPC has no
    // interface yet. With neither, the text stays empty.
    if (ipcInterface_ != nullptr && ipcInterface_->GetPublisher() != nullptr)
        mothership = ipcInterface_->GetPublisher()->GetUUID().ToString();
    else if (uuid != Util::QxUUID())
        mothership = uuid.ToString();
    description.mothershipUUID = TextParam(mothership);
    // The lookup yields null without such a parameter in the DSP tree, and the description then
    // has no output gain.
    if (auto* target =
            Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(rootMap_.get(), kOutputGainPath)) {
        // The storage keeps a reference to the target, so this parameter must be gone before the
        // DSP set is; DropDescriptions sees to that on a detach.
        description.outputGain =
            std::make_shared<Controller::FloatParam>(std::make_unique<OutputGainParamStorage>(*target));
        description.outputGain->SetDefault(0.0f);
        description.outputGain->SetRange(value_range<float>(kOutputGainMinimum, kOutputGainMaximum));
    }
    description.spectrumColor = TextParam(SpectrumColorText());

    description.map = std::make_shared<Controller::KeyValueCodingMap>();
    Controller::KeyValueCodingMap& map = *description.map;
    Controller::Param<String>* const name = FindPluginNameParam();
    map.SetValueForKey("version", AsKVC(description.version.get()));
    // Both names are the same parameter, so a rename shows under "name" and "mothershipName" at
    // once.
    map.SetValueForKey("name", AsKVC(name));
    map.SetValueForKey("mothershipName", AsKVC(name));
    map.SetValueForKey("mothershipUUID", AsKVC(description.mothershipUUID.get()));
    map.SetValueForKey("trackName", AsKVC(trackName_.get()));
    // Without an output gain to forward to there is nothing to publish under the key.
    if (description.outputGain != nullptr)
        map.SetValueForKey("outputGain", AsKVC(description.outputGain.get()));
    map.SetValueForKey("channelConfig", AsKVC(channelConfig_.get()));
    map.SetValueForKey("samplingRate", AsKVC(samplingRate_.get()));
    map.SetValueForKey("spectrumColor", AsKVC(description.spectrumColor.get()));
    // Passes on the value as the DSP tree holds it, without a wrapper parameter of its own.
    map.SetValueForKey("spectrumType", rootMap_->ValueForKeyPath(kSpectrumTypePath));
    map.SetValueForKey(
        "audio", boost::any(Controller::KeyValueCoding::FindByKeyPath<AudioProvider>(
                     rootMap_.get(), String("meter.{}.SmoothAudioDataStream").Replace("{}", kAudioStreamerName))));
    // Returning the struct by value keeps the map's raw pointers valid: they point at heap
    // objects, and only the shared pointers that own them move.
    return description;
}

void PelluxContextBase::ConnectPublisherCreator()
{
    if (ipcInterface_ == nullptr)
        return;
    // Cleared before the checks below, so that a repeated call never connects twice and a root
    // without a signal source leaves no old connections.
    creatorConnections_.clear();
    auto* creator = dynamic_cast<IPCPublisherCreator*>(this);
    auto* provider = dynamic_cast<IPCSignalSourceProvider*>(dspRoot_);
    if (creator == nullptr || provider == nullptr)
        return;
    const std::shared_ptr<IPCSignalSource> source = provider->GetIPCSignalSource();
    if (source == nullptr)
        return;
    const Trackable& owner = *this;
    creatorConnections_.push_back(source->SourcesChanged.Connect(owner, [creator] { creator->OnSourcesChanged(); }));
    creatorConnections_.push_back(source->SourcesCleared.Connect(owner, [creator] { creator->OnSourcesCleared(); }));
    // Comes after both connections, so changes that follow this call already reach the creator.
    creator->OnSignalSourceConnected();
}

}  // namespace Context
