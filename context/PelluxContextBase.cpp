#include "context/PelluxContextBase.h"

#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/EnumReflection.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/ValueRange.h"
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
    ownsKeyValueCoding_ = holder_ == nullptr;
    instanceName_ = settings_.instanceName;
    edition_ = settings_.edition;
    paramsHolder_ = std::make_unique<Controller::SerializedParamsHolder>("PelluxContextBase Params");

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

    helpManager_ = std::make_shared<Help::HelpManager>(settings_.helpLocation);
    historyController_ = std::make_shared<Controller::HistoryStateController>();
    commonOptions_ = std::make_shared<Controller::CommonOptionsController>();
}

void PelluxContextBase::SetHistoryDelegate(Util::HistoryDelegate* delegate)
{
    historyController_->SetHistoryDelegate(delegate);
}

PelluxContextBase::~PelluxContextBase()
{
    // The group's persistent parameters follow the size members: they go first, so that none of
    // them ever follows a destroyed parameter.
    globalUI_.reset();
    rootMap_.reset();
    pluginWidth_.reset();
    pluginHeight_.reset();
    paramsHolder_.reset();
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
        rootMap_ = std::make_shared<Controller::KeyValueCodingMap>();
        if (dspRoot_ != nullptr) {
            rootMap_->SetValueForKey(kDspKey, boost::any(dspRoot_));
            // Meter windows bind "meter.<element>.<stream>" paths through it.
            if (auto* meters = dynamic_cast<Controller::MeterKeyValueSource*>(dspRoot_)) {
                if (Controller::KeyValueCoding* const container = meters->GetMeterKeyValueCoding())
                    rootMap_->SetValueForKey(kMeterKey, boost::any(container));
            }
        }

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
    initialized_ = true;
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

void PelluxContextBase::SetStateCopy(const Util::Dictionary& state)
{
    SetDefaultState(state);
}

void PelluxContextBase::SetDefaultState(Util::Dictionary state)
{
    if (std::optional<Util::Dictionary> params = state.GetDictionary(kParamsKey))
        paramsHolder_->LoadState(std::move(*params));
}

void PelluxContextBase::RegisterKeyValueRoots(UI::Canvas* canvas)
{
    if (canvas == canvas_)
        return;
    UnregisterKeyValueRoots();
    canvas_ = canvas;
    if (canvas_ == nullptr || rootMap_ == nullptr)
        return;
    // A key the canvas has already (the main window's "dsp" root) stays the canvas's own.
    const auto children = canvas_->GetKeyValueCodingChildren();
    for (const auto& [key, value] : rootMap_->GetMap()) {
        if (children.count(key) != 0)
            continue;
        canvas_->AddKeyValueCodingChild(key, value);
        registeredKeys_.push_back(key);
    }
}

void PelluxContextBase::UnregisterKeyValueRoots()
{
    if (canvas_ != nullptr) {
        for (const String& key : registeredKeys_)
            canvas_->RemoveKeyValueCodingChild(key);
    }
    registeredKeys_.clear();
    canvas_ = nullptr;
}

void PelluxContextBase::OnTimer()
{
}

}  // namespace Context
