/*
 * Assembles the elements of the imager's DSP set and keeps them wired together as they are
 * created, replaced and prepared again. MakeSetup hands the base class the element factories and
 * two callbacks; Prepare lets the base prepare the elements, then fills the processing lists for
 * the fixed slots around the chain and renews the signal connections. Global bypass and solo
 * changes spread from there to the other elements. ServiceMainContext keeps the input meter's
 * compensation in step with the chain's latency. The bypass and solo connections hang on trackers,
 * and each is given a new tracker before it is made again.
 */
#include "dsp/imager/PelluxDSPSet.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "controller/ControllerSet.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/chain/PresetState.h"
#include "dsp/chain/SerialChainController.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/imager/ChannelOps.h"
#include "dsp/imager/Gain.h"
#include "dsp/imager/GlobalBase.h"
#include "dsp/imager/PelluxAudioStreamer.h"
#include "dsp/imager/PelluxChainElement.h"
#include "dsp/imager/PelluxElement.h"
#include "dsp/imager/PelluxGain.h"
#include "dsp/imager/PelluxGlobal.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "dsp/imager/SpectrumState.h"
#include "dsp/meter/SmoothAudioStreamer.h"
#include "dsp/spectrum/Spectrum.h"

namespace DSP {

namespace {

const String kChainManagerName = "ElementChain";
const String kGlobalName = "Global";
const String kInputMeterName = "Level Meter Input";
const String kStreamerName = "AudioStreamer";
// Compared with the names in the chain's order by UpdateStreamerMeters, so it has to equal the
// module's element name exactly.
const String kImagerName = "Stereo Imager";
const String kGlobalBypass = "Global Bypass";
const String kPresetChangingBypass = "Preset Changing Bypass";
// The streamer has no parameters of these names itself; it passes them on to its phase meter.
const char* const kPhaseMeterParams[] = {"PhaseMeter Enable Balance Meter", "PhaseMeter Enable Correlation Meter",
                                         "PhaseMeter Enable Correlation Trace Meter"};

using Entry = LazyLoadingDSPSet::ElementEntry;
using Factory = LazyLoadingDSPSet::Factory;

Entry MakeEntry(const char* name, uint32_t slot, Factory factory)
{
    Entry entry;
    entry.name = name;
    entry.factory = std::move(factory);
    entry.options = {slot, true};
    return entry;
}

}  // namespace

// The factories run later than this function, so they capture what they need by value and hold
// nothing of config by reference. The host is captured as a bare pointer and must stay alive for
// as long as a factory can run.
std::vector<LazyLoadingDSPSet::ElementEntry> PelluxDSPSet::MakeElementEntries(ElementHost* host, const Config& config)
{
    std::vector<Entry> entries;
    entries.push_back(MakeEntry("Global", Slot(PelluxDSPSet::Index::Global),
                                [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<PelluxGlobal>(host, rate, channels);
                                }));
    entries.push_back(MakeEntry("SpectrumState", Slot(PelluxDSPSet::Index::SpectrumState),
                                [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<Meter::SpectrumState::SpectrumState>(host, rate, channels);
                                }));
    // Makes one factory per gain. The name is kept as a pointer only, so callers must pass a
    // string literal or other text that outlives the factory.
    auto gain = [host](const char* name, int kind, bool trim) {
        return [host, name, kind, trim](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
            return std::make_shared<PelluxGain>(host, name, rate, channels, kind, trim);
        };
    };
    entries.push_back(
        MakeEntry("Gain Input", Slot(PelluxDSPSet::Index::InputGain), gain("Gain Input", Gain::Input, false)));
    entries.push_back(
        MakeEntry("Level Meter Input", Slot(PelluxDSPSet::Index::InputLevelMeter),
                  [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                      // Up to one second of compensation for the chain in front of the output.
                      return std::make_shared<PelluxLevelMeter>(
                          host, "Level Meter Input", rate, channels,
                          PelluxLevelMeter::MeterSettings{PelluxLevelMeter::kInputMeter, static_cast<uint32_t>(rate)});
                  }));
    const uint32_t presetStateSize = config.presetStateSize;
    entries.push_back(MakeEntry("Preset State", Slot(PelluxDSPSet::Index::PresetState),
                                [host, presetStateSize](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<PresetState::PresetState>(host, rate, channels,
                                                                                      presetStateSize);
                                }));
    entries.push_back(
        MakeEntry("Gain Output", Slot(PelluxDSPSet::Index::OutputGain), gain("Gain Output", Gain::Output, false)));
    entries.push_back(MakeEntry("Gain Output Trim", Slot(PelluxDSPSet::Index::OutputTrim),
                                gain("Gain Output Trim", Gain::OutputTrim, true)));
    // Without this option the set has no such entry at all, so code that looks elements up must
    // cope with a missing one.
    if (config.channelOps) {
        entries.push_back(MakeEntry("ChannelOps", Slot(PelluxDSPSet::Index::ChannelOps),
                                    [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                        return std::make_shared<ChannelOps::ChannelOps>(host, rate, channels);
                                    }));
    }
    const bool streamerFlag = config.streamerFlag;
    entries.push_back(MakeEntry("AudioStreamer", Slot(PelluxDSPSet::Index::AudioStreamer),
                                [host, streamerFlag](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<PelluxAudioStreamer>(host, rate, channels, streamerFlag);
                                }));
    entries.push_back(MakeEntry("Smooth Audio Streamer", Slot(PelluxDSPSet::Index::SmoothAudioStreamer),
                                [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<Meter::SmoothAudioStreamer>(host, "Smooth Audio Streamer",
                                                                                        rate, channels);
                                }));
    entries.push_back(MakeEntry("Spectrum", Slot(PelluxDSPSet::Index::Spectrum),
                                [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    Meter::SpectrumMeter::Spectrum::Options options;
                                    options.m_elementName = String("Spectrum");
                                    auto spectrum =
                                        std::make_shared<Meter::SpectrumMeter::Spectrum>(host, rate, channels, options);
                                    spectrum->AddUse(Meter::SpectrumMeter::Spectrum::kMid);
                                    return spectrum;
                                }));
    // Snapshots are not carried by any product of this system; the flag is kept for the record.
    entries.push_back(MakeEntry("Level Meter Output", Slot(PelluxDSPSet::Index::OutputLevelMeter),
                                [host](float rate, ChannelConfig channels, LazyLoadingDSPSet&) {
                                    return std::make_shared<PelluxLevelMeter>(
                                        host, "Level Meter Output", rate, channels,
                                        PelluxLevelMeter::MeterSettings{PelluxLevelMeter::kOutputMeter, 0});
                                }));
    std::vector<String> order = config.moduleOrder;
    entries.push_back(MakeEntry(
        "ElementChain", kChainManagerSlot, [host, order](float rate, ChannelConfig channels, LazyLoadingDSPSet& set) {
            // The factory receives the base type. The cast relies on these entries being used by a
            // PelluxDSPSet, whose MakeChainManager also stores the serial controller as a side
            // effect.
            return static_cast<PelluxDSPSet&>(set).MakeChainManager(host, rate, channels, order);
        }));
    return entries;
}

// Makes the chain manager and, on top of it, the serial controller. Each run replaces
// serialController_, so the controller belongs to the newest manager. The callbacks capture this
// set and must not be called after it is gone.
std::shared_ptr<ElementDispatcher> PelluxDSPSet::MakeChainManager(ElementHost* host, float rate, ChannelConfig channels,
                                                                  const std::vector<String>& order)
{
    ElementChainManager::Settings settings;
    settings.sumLatencies = false;
    settings.branchLimit = 1;
    settings.publishElementParams = false;
    settings.defaultOrder = order;
    auto manager = std::make_shared<PelluxElementChainManager>(
        host, rate, channels, settings,
        [this](const String& name) -> std::shared_ptr<Element> { return GetElement(name); },
        [](Element& element) -> std::optional<String> {
            // Only chain modules carry a user label; any other element reports none.
            if (auto* module = dynamic_cast<PelluxChainElement*>(&element))
                return module->GetLabel();
            return std::nullopt;
        });
    serialController_ = std::make_shared<SerialChainController>(
        *manager,
        [this] {
            // A fresh map for every call. It shares ownership of the elements, so they stay alive
            // while the caller holds it.
            SerialChainController::ElementMap map;
            for (const auto& [name, element] : GetElements())
                map.emplace(name, element);
            return map;
        },
        [this, rate, channels](const String& name) -> std::shared_ptr<Element> {
            // Rate and channel layout are those the manager was made with, so modules created here
            // match its format.
            return CreateModuleElement(name, rate, channels);
        });
    return manager;
}

// Runs the factory of the first module entry that has this name and a factory, and returns null
// when there is none. The new element is only returned; nothing here enters it into the set.
std::shared_ptr<ElementDispatcher> PelluxDSPSet::CreateModuleElement(const String& name, float rate,
                                                                     ChannelConfig channels)
{
    for (const ElementEntry& entry : config_.moduleEntries) {
        if (entry.factory && name == entry.name.c_str())
            return entry.factory(rate, channels, *this);
    }
    return nullptr;
}

// Runs while the base class is still to be constructed, so self may only be stored in the
// callbacks, not used. They must first be called when the PelluxDSPSet is complete.
LazyLoadingDSPSet::Setup PelluxDSPSet::MakeSetup(ElementHost* host, Config& config, PelluxDSPSet* self)
{
    Setup setup;
    setup.entries = MakeElementEntries(host, config);
    setup.entries.reserve(setup.entries.size() + config.moduleEntries.size() + config.extraEntries.size());
    // Copied, not moved: the constructor reads the names from these entries afterwards, and
    // CreateModuleElement needs their factories for the life of the set.
    for (const Entry& entry : config.moduleEntries)
        setup.entries.push_back(entry);
    // Nothing reads the extra entries after this, so they are moved out, and the emptied shells
    // are cleared before config is stored.
    for (Entry& entry : config.extraEntries)
        setup.entries.push_back(std::move(entry));
    config.extraEntries.clear();
    setup.presetScopeFactory = config.presetInterfaceFactory;
    setup.createdCallback = [self](std::string& name) { self->OnElementCreated(name); };
    setup.publishedCallback = [self](std::string& name) { self->OnElementsReplaced(name); };
    return setup;
}

// The base is initialized before the members, so MakeSetup sees the full config before it is moved
// into config_. From then on only config_ may be read.
PelluxDSPSet::PelluxDSPSet(ElementHost* host, Config config)
    : ModuleDSPSetBase(host, MakeSetup(host, config, this)), config_(std::move(config))
{
    for (const Entry& entry : config_.moduleEntries)
        moduleNames_.emplace_back(entry.name.c_str());
    // Room for every slot up front: a list holds at most one entry per slot, so the first build
    // does not reallocate it.
    preChain_.reserve(std::size(kPreChainSlots));
    postChain_.reserve(std::size(kPostChainSlots));
    // Elements may have come or gone with each emission, so the solo connections are made again
    // every time.
    ElementsChangedSignal.Connect(*this, [this] { ConnectSoloParams(); });
}

PelluxDSPSet::~PelluxDSPSet() = default;

// The order matters: the old bypass spread is cut off, the base prepares the elements, the lists
// take them up, and only then are signals connected to them. The closing emission makes the solo
// wiring through ConnectSoloParams.
void PelluxDSPSet::Prepare(float sampleRate, ChannelConfig config)
{
    // Read before the flag is set below, so that the configured module order is applied on the
    // first call only and not again on every change of format.
    const bool preparedBefore = preparedOnce_;
    sampleRate_ = sampleRate;
    preparedOnce_ = true;
    PrepareStartedSignal.Emit();
    // Preparing may destroy the elements the processing-side spread writes to: it goes first, and
    // is made again with the rest of the wiring.
    bypassTracker_.reset();
    // ConnectGlobalBypass appends to this list, so without the clearing a second Prepare would
    // keep the earlier targets beside the new ones.
    bypassTargets_.clear();

    ModuleDSPSetBase::Prepare(sampleRate, config);

    SetElementsProcessingFlag(processingFlag_);
    BuildProcessingLists();
    // Earlier wiring went with the elements it was made for, or is made again below.
    wiringTracker_ = std::make_shared<Trackable>();
    // Needs the new wiringTracker_, on which it connects, and the elements as they are after the
    // base's Prepare.
    ConnectGlobalBypass();
    if (auto* manager = dynamic_cast<ElementChainManager*>(GetElement(kChainManagerName).get())) {
        if (auto* global = dynamic_cast<PelluxGlobal*>(GetElement(kGlobalName).get()))
            manager->GetUIChainChangedSignal().ConnectToSignal(global->GetGlobalBase().GetChainChangedSignal());
        manager->GetUIChainChangedSignal().Connect(*wiringTracker_, [this] { UpdateStreamerMeters(); });
    }
    if (!preparedBefore && serialController_)
        serialController_->ApplyModuleOrder(config_.moduleOrder);
    ElementsChangedSignal.Emit();
}

// The latency is polled here instead of being signalled, so a module whose latency changes reaches
// the input meter with the next call.
void PelluxDSPSet::ServiceMainContext()
{
    ModuleDSPSetBase::ServiceMainContext();
    UpdateInputMeterLatency();
}

// Works in two ways. An empty list is filled with the elements and names of the occupied slots; a
// filled one only has its element pointers exchanged. With slots A, empty, C the list has two
// entries, and a refill puts A in entry 0 and C in entry 1. The pairing goes by position, so names
// and elements match as long as the same slots are occupied as in the first build.
void PelluxDSPSet::BuildList(ProcessingList& list, const uint32_t* slots, size_t count)
{
    if (list.empty()) {
        for (size_t i = 0; i < count; ++i) {
            const std::shared_ptr<ElementDispatcher>& element = GetPublishedSlot(slots[i]);
            if (element)
                list.push_back({element, element->GetName()});
        }
        return;
    }
    // In place: the processing thread may be the caller, so nothing is allocated or named anew.
    size_t next = 0;
    for (size_t i = 0; i < count && next < list.size(); ++i) {
        const std::shared_ptr<ElementDispatcher>& element = GetPublishedSlot(slots[i]);
        if (element)
            list[next++].element = element;
    }
}

void PelluxDSPSet::BuildProcessingLists()
{
    BuildList(preChain_, kPreChainSlots, std::size(kPreChainSlots));
    BuildList(postChain_, kPostChainSlots, std::size(kPostChainSlots));
}

void PelluxDSPSet::OnElementsReplaced(const std::string& name)
{
    // An empty list means that Prepare has not built it yet. The first build, which allocates, is
    // left to Prepare.
    if (!preChain_.empty())
        BuildProcessingLists();
    if (config_.elementsReplacedCallback)
        config_.elementsReplacedCallback(String(name.c_str()));
}

// Brings a newly made element up to date: it gets the current processing flag, takes the place of
// its namesake in the chain, and is included in the solo wiring by the emission at the end.
void PelluxDSPSet::OnElementCreated(const std::string& createdName)
{
    const String name(createdName.c_str());
    const std::shared_ptr<ElementDispatcher> element = GetElement(name);
    if (element)
        PassProcessingFlag(*element);
    // The manager is itself an element of the set, so its own creation must not be reported to it
    // as a replacement.
    if (element && name != kChainManagerName) {
        if (auto* manager = dynamic_cast<ElementChainManager*>(GetElement(kChainManagerName).get()))
            manager->ReplaceElement(name, element);
    }
    ElementsChangedSignal.Emit();
}

void PelluxDSPSet::PassProcessingFlag(Element& element) const
{
    if (auto* module = dynamic_cast<PelluxElement*>(&element))
        module->SetProcessingFlag(processingFlag_);
}

void PelluxDSPSet::SetElementsProcessingFlag(bool value)
{
    if (!serialController_)
        return;
    // Kept so that OnElementCreated can give the same value to elements that are made later.
    processingFlag_ = value;
    for (const auto& [name, element] : GetElements())
        if (name != kChainManagerName && element)
            PassProcessingFlag(*element);
}

// Wires two routes from the global element. The controller's signal sets the other elements'
// parameters on the UI side, while the bypass-changed signal writes the processing side through
// bypassTargets_. Without a global element or its controller neither route is made.
void PelluxDSPSet::ConnectGlobalBypass()
{
    const std::shared_ptr<ElementDispatcher> global = GetElement(kGlobalName);
    if (!global)
        return;
    Controller::BoolParam* controller = global->GetControllerSet().GetBoolController(kGlobalBypass);
    if (controller == nullptr)
        return;
    controller->GetSignal().Connect(*wiringTracker_, [this](bool& value) { ApplyGlobalBypass(value); });
    for (const auto& [name, element] : GetElements()) {
        // The global element is the source of the value, so it is no target of the processing-side
        // spread.
        if (!element || name == kChainManagerName || element == global)
            continue;
        const ElementParamMap& params = element->GetParams();
        const auto found = params.find(kGlobalBypass);
        if (found == params.end())
            continue;
        // The pointer form of boost::get yields null for another type, so a parameter of this name
        // that is not a bool is passed over.
        if (const auto* param = boost::get<ElementParam<bool>>(&found->second))
            bypassTargets_.push_back({element, *param});
    }
    if (auto* pelluxGlobal = dynamic_cast<PelluxGlobal*>(global.get())) {
        // Has its own tracker so that Prepare can cut this connection before elements are
        // destroyed. The targets are gathered first, so the spread finds a complete list from its
        // first call.
        bypassTracker_ = std::make_shared<Trackable>();
        pelluxGlobal->GetGlobalBase().GetBypassChangedSignal().Connect(
            *bypassTracker_, [this](bool value) { SpreadGlobalBypass(value); });
    }
    // The global element keeps its value through a new format, while the elements made anew start
    // with their own "Global Bypass" off (it is never stored): no change would ever tell them.
    ApplyGlobalBypass(controller->GetValue());
}

// Sets a bool on the UI side of every element that has a parameter of this name, except the chain
// manager and the skipped names. With an empty skip list the search finds no match, so no further
// element is left out.
void PelluxDSPSet::SetOnElements(const String& paramName, bool value, std::initializer_list<const char*> skipped)
{
    for (const auto& [name, element] : GetElements()) {
        if (!element || name == kChainManagerName)
            continue;
        if (std::any_of(skipped.begin(), skipped.end(), [&](const char* skip) { return name == skip; }))
            continue;
        if (element->GetParams().count(paramName) != 0)
            element->SetParamValue(kUISide, paramName, ElementParamValue(value));
    }
}

void PelluxDSPSet::ApplyGlobalBypass(bool value)
{
    SetOnElements(kGlobalBypass, value, {});
}

// Uses the targets gathered by ConnectGlobalBypass instead of searching the elements by name, and
// touches the processing side only; ApplyGlobalBypass covers the UI side.
void PelluxDSPSet::SpreadGlobalBypass(bool value)
{
    for (const BypassTarget& target : bypassTargets_)
        target.param.SetValue(kDSPSide, value, ParamChangeFlags::ForSide(kDSPSide));
}

// Not limited to the chain's modules: any element with the parameter is set, apart from the chain
// manager and the three gains listed here.
void PelluxDSPSet::SetParamOnModuleElements(bool value)
{
    SetOnElements(kPresetChangingBypass, value, {"Gain Input", "Gain Output", "Gain Output Trim"});
}

// The new tracker replaces the one that held the earlier connections; otherwise a solo switch
// would call UpdateSoloMutes once for every time this ran. Elements without the switch yield null
// and are passed over.
void PelluxDSPSet::ConnectSoloParams()
{
    soloTracker_ = std::make_shared<Trackable>();
    for (const auto& [name, element] : GetElements()) {
        // The key path is the element's name, a dot and the parameter, for example "Stereo
        // Imager.Solo".
        auto* solo = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
            *this, String(fmt::format("{}.{}", name.CString(), "Solo")));
        if (solo != nullptr)
            solo->GetSignal().Connect(*soloTracker_, [this] { UpdateSoloMutes(); });
    }
    // Run once without waiting for a change, so that elements made while a module is soloed are
    // muted too.
    UpdateSoloMutes();
}

// One module at most counts as soloed: the first one found in the set's element order. If A and B
// are both on and A comes first, A plays and B is muted with the rest. With none on, every "Solo
// Mute" is cleared.
void PelluxDSPSet::UpdateSoloMutes()
{
    std::optional<std::string> soloed;
    for (const auto& [name, element] : GetElements()) {
        auto* solo = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
            *this, String(fmt::format("{}.{}", name.CString(), "Solo")));
        if (solo != nullptr && solo->GetValue()) {
            soloed = name.Bytes();
            break;
        }
    }
    for (const auto& [name, element] : GetElements()) {
        auto* mute = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
            *this, String(fmt::format("{}.{}", name.CString(), "Solo Mute")));
        // PelluxChainElement::IsActive reads this value, which is how the mute takes a module out.
        // Only "Solo Mute" is written, so the user's "Solo" switches stay as they are.
        if (mute != nullptr)
            mute->SetValue(soloed.has_value() && *soloed != name.Bytes());
    }
}

// Runs on each change of the UI-side chain. The phase meter's balance, correlation and trace
// measurements are on only while the imager is in the chain.
void PelluxDSPSet::UpdateStreamerMeters()
{
    auto* manager = dynamic_cast<ElementChainManager*>(GetElement(kChainManagerName).get());
    const std::shared_ptr<ElementDispatcher> streamer = GetElement(kStreamerName);
    if (manager == nullptr || !streamer)
        return;
    const std::vector<String> names = manager->GetElementNamesInOrder();
    const bool hasImager = std::find(names.begin(), names.end(), kImagerName) != names.end();
    for (const char* param : kPhaseMeterParams)
        streamer->SetParamValue(kUISide, param, ElementParamValue(hasImager));
}

// Adds up the latencies of the chain's elements and posts the sum to the input meter when it
// differs. Modules of 64, 0 and 512 samples give 576. Without a manager or an input meter nothing
// happens.
void PelluxDSPSet::UpdateInputMeterLatency()
{
    auto* manager = dynamic_cast<ElementChainManager*>(GetElement(kChainManagerName).get());
    auto* meter = dynamic_cast<PelluxLevelMeter*>(GetElement(kInputMeterName).get());
    if (manager == nullptr || meter == nullptr || meter->GetKind() != PelluxLevelMeter::kInputMeter)
        return;
    const ElementChain& chain = manager->GetUIChain();
    unsigned latency = 0;
    for (ElementChain::NodeRef node : chain.GetProcessingOrder()) {
        const ElementChain::Node& record = chain.GetNode(node);
        // A node can be without an element; it adds nothing to the sum.
        if (!record.elements.empty() && record.elements.front())
            latency += record.elements.front()->GetLatency(kUISide);
    }
    // The meter has caught up, so the note of the posted value is dropped and any later difference
    // is posted again.
    if (latency == meter->GetLatencyCompensation()) {
        postedMeter_ = nullptr;
        return;
    }
    // A posted value may not have reached the meter by the next call. Remembering it keeps the
    // same command from being posted on every call, while another meter or another sum is posted
    // at once.
    if (postedMeter_ == meter && postedLatency_ == latency)
        return;
    postedMeter_ = meter;
    postedLatency_ = latency;
    meter->SetLatency(PelluxLevelMeter::kPostCommand, latency);
}

}  // namespace DSP
