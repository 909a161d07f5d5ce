#include "context/PelluxContextBase.h"

#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/EnumReflection.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/ValueRange.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "options/CommonOptionsController.h"
#include "options/HistoryStateController.h"
#include "product/ModuleType.h"
#include "ui/canvas/Canvas.h"
#include "ui/help/HelpManager.h"

namespace Context {

namespace {

// The frequency scales of the analyser displays, in their stored order.
std::vector<String> FreqScaleNames()
{
    return {String("Mel"), String("Log"), String("Ext-log"), String("Flat-log")};
}

}  // namespace

std::vector<String> PelluxContextBase::ModuleNames()
{
    std::vector<String> names;
    for (const char* name : EnumReflection<ProductConstants::ModuleType>::Names())
        names.emplace_back(name);
    return names;
}

PelluxContextBase::PelluxContextBase(std::shared_ptr<UI::CanvasUICodeToken> token,
                                     std::shared_ptr<Controller::PelluxKVCHolder> holder, Settings settings)
    : ContextBase(std::move(token)), settings_(std::move(settings)), holder_(std::move(holder))
{
    if (holder_ == nullptr) {
        holder_ = std::make_shared<Controller::PelluxKVCHolder>();
        ownsKeyValueCoding_ = true;
    }
    instanceName_ = settings_.instanceName;
    edition_ = settings_.edition;
    helpManager_ = std::make_shared<Help::HelpManager>(settings_.helpLocation);
    autoGainHandling_ = true;
    paramsHolder_ = std::make_unique<Controller::SerializedParamsHolder>("PelluxContextBase Params");
    ResetControllerMap();

    const std::vector<String> modules = ModuleNames();
    paramsHolder_->AddEnumParam(kCurrentPanel, 0, modules);
    paramsHolder_->AddEnumParam(kPreviousPanel, 0, modules);

    globalUI_ = std::make_shared<Controller::SerializedParamsHolder>("GlobalState");
    const Range& height = settings_.height;
    pluginHeight_ = std::make_shared<Controller::FloatParamMemory>(
        height.defaultValue, value_range<float>(height.minimum, height.maximum), String(""));
    const Range& width = settings_.width;
    pluginWidth_ = std::make_shared<Controller::FloatParamMemory>(
        width.defaultValue, value_range<float>(width.minimum, width.maximum), String(""));
}

void PelluxContextBase::SetHistoryDelegate(Util::HistoryDelegate* delegate)
{
    historyDelegate_ = delegate;
}

PelluxContextBase::~PelluxContextBase()
{
    // Reverse order of the members, spelled out where it matters: the group's persistent
    // parameters follow the size members, so they go first, that none of them ever follows a
    // destroyed parameter; the controllers go before the DSP set's roots (the plug-in's) do.
    bypassAutoGain_.reset();
    commonOptions_.reset();
    historyController_.reset();
    globalUI_.reset();
    rootMap_.reset();
    pluginWidth_.reset();
    pluginHeight_.reset();
    paramsHolder_.reset();
}

void PelluxContextBase::MakeBypassAutoGainController()
{
    bypassAutoGain_.reset();
    if (!autoGainHandling_)
        return;
    if (auto* const set = dynamic_cast<DSP::PelluxDSPSet*>(dspRoot_))
        bypassAutoGain_ = std::make_shared<Controller::BypassAutoGainController>(*set);
}

void PelluxContextBase::PutDspRoots()
{
    if (rootMap_ == nullptr || dspRoot_ == nullptr)
        return;
    rootMap_->SetValueForKey(kDspKey, boost::any(dspRoot_));
    // Meter windows bind "meter.<element>.<stream>" paths through it.
    if (auto* meters = dynamic_cast<Controller::MeterKeyValueSource*>(dspRoot_)) {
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
    dspRoot_ = dspRoot;
    configFile_ = configFile;
    if (ownsKeyValueCoding_) {
        commonOptions_ = std::make_shared<Controller::CommonOptionsController>(configFile_, settings_.updateService);
        commonOptions_->CheckForUpdates(edition_ == 0 ? Controller::CommonOptionsController::Edition::Top
                                                      : Controller::CommonOptionsController::Edition::Middle);
    }
    OnCreateControllers();
    MakeBypassAutoGainController();

    if (ownsKeyValueCoding_) {
        rootMap_ = std::make_shared<Controller::KeyValueCodingMap>();
        PutDspRoots();
        rootMap_->SetValueForKey(kControllerKey,
                                 boost::any(static_cast<Controller::KeyValueCoding*>(holder_->controllerMap.get())));

        // The store belongs to the instance and outlives the context: shared without ownership.
        std::shared_ptr<Util::ConfigFile> store(std::shared_ptr<Util::ConfigFile>(), configFile_);
        globalUI_->AddConfigFileEnumParam(kFreqScaleType, kDefaultFreqScale, value_range<unsigned int>(0, 3),
                                          FreqScaleNames(), std::move(store));
        globalUI_->AddFloatParam(kPluginHeight, pluginHeight_.get());
        globalUI_->AddFloatParam(kPluginWidth, pluginWidth_.get());
        globalUI_->AddEnumParam(kSelectedModule, 0, ModuleNames());
        // The user's name for this instance; saved with the state, shown in the header.
        globalUI_->AddStringParam(kPluginName, String(""));
        rootMap_->SetValueForKey(kGlobalUIKey, boost::any(static_cast<Controller::KeyValueCoding*>(globalUI_.get())));
    }

    if (historyDelegate_ != nullptr) {
        Controller::HistoryStateController::Settings history = Controller::HistoryStateController::DefaultSettings();
        history.notifyOnDestroy = true;
        historyController_ = std::make_shared<Controller::HistoryStateController>(historyDelegate_, std::move(history));
        historyController_->SetCurrentEntry(std::nullopt);
        historyController_->HistoryChanged.Emit();
    }
    initialized_ = true;
}

void PelluxContextBase::SetCanvas(UI::Canvas* canvas)
{
    canvas_ = canvas;
}

Util::Dictionary PelluxContextBase::GetState()
{
    Util::Dictionary state;
    state[kParamsKey] = Util::Value(paramsHolder_->SaveState());
    state[kGlobalUIKey] = Util::Value(globalUI_->SaveState());
    return state;
}

Util::Dictionary PelluxContextBase::GetDefaultState()
{
    Util::Dictionary state;
    state[kParamsKey] = Util::Value(paramsHolder_->SaveDefaultState());
    state[kGlobalUIKey] = Util::Value(globalUI_->SaveDefaultState());
    return state;
}

void PelluxContextBase::SetState(Util::Dictionary state)
{
    if (std::optional<Util::Dictionary> global = state.GetDictionary(kGlobalUIKey))
        globalUI_->LoadState(std::move(*global));
    if (std::optional<Util::Dictionary> params = state.GetDictionary(kParamsKey))
        paramsHolder_->LoadState(std::move(*params));
}

void PelluxContextBase::SetDefaultState(Util::Dictionary state)
{
    if (std::optional<Util::Dictionary> params = state.GetDictionary(kParamsKey))
        paramsHolder_->LoadState(std::move(*params));
}

void PelluxContextBase::RegisterKeyValueRoots()
{
    if (!ownsKeyValueCoding_ || canvas_ == nullptr || rootMap_ == nullptr || rootsRegistered_)
        return;
    const bool withDsp = RegistersDspRoot();
    for (const auto& [key, value] : rootMap_->GetMap()) {
        if (key == kDspKey && !withDsp)
            continue;
        canvas_->AddKeyValueCodingChild(key, value);
    }
    rootsRegistered_ = true;
    OnKeyValueRootsRegistered();
}

void PelluxContextBase::UnregisterKeyValueRoots()
{
    if (!ownsKeyValueCoding_ || canvas_ == nullptr || rootMap_ == nullptr || !rootsRegistered_)
        return;
    const bool withDsp = RegistersDspRoot();
    for (const auto& entry : rootMap_->GetMap()) {
        if (entry.first == kDspKey && !withDsp)
            continue;
        canvas_->RemoveKeyValueCodingChild(entry.first);
    }
    rootsRegistered_ = false;
}

void PelluxContextBase::RegisterKeyValueRoots(UI::Canvas* canvas)
{
    if (canvas != canvas_)
        UnregisterKeyValueRoots();
    SetCanvas(canvas);
    RegisterKeyValueRoots();
}

void PelluxContextBase::ResetControllerMap()
{
    UnregisterKeyValueRoots();
    if (!ownsKeyValueCoding_)
        return;
    holder_->controllerMap = std::make_shared<Controller::KeyValueCodingMap>();
    for (auto& list : holder_->controllerLists)
        list.clear();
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
    MakeBypassAutoGainController();
    OnCreateControllers();
    RegisterKeyValueRoots();
}

void PelluxContextBase::DetachDspRoot()
{
    if (!initialized_)
        return;
    bypassAutoGain_.reset();
    UnregisterKeyValueRoots();
    if (rootMap_ != nullptr) {
        rootMap_->RemoveValueForKey(kDspKey);
        rootMap_->RemoveValueForKey(kMeterKey);
    }
    dspRoot_ = nullptr;
}

void PelluxContextBase::AttachDspRoot(Controller::KeyValueCoding* dspRoot)
{
    if (!initialized_)
        return;
    dspRoot_ = dspRoot;
    PutDspRoots();
    Refresh();
}

void PelluxContextBase::OnTimer()
{
}

}  // namespace Context
