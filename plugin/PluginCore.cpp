#include "plugin/PluginCore.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "plugin/HostProgram.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"

namespace {

std::optional<Language::UILanguage> ParseLanguageOverride(const String& optionText)
{
    for (const String& piece : SplitString('|', optionText)) {
        if (!piece.StartsWith("Lang:", false))
            continue;
        // Only the first "Lang:" piece counts, even when it names no language.
        const Language::UILanguage language = Language::LanguageFromCode(piece.Mid(5).ToLower());
        if (language < 7)
            return language;
        return std::nullopt;
    }
    return std::nullopt;
}

String OptionText(const HostProtocol::HostInfoBlock& hostInfo)
{
    return String(hostInfo.optionText, static_cast<uint32_t>(sizeof hostInfo.optionText));
}

// Writers of the description record, which has no alignment of its own.
class RecordWriter {
public:
    explicit RecordWriter(uint8_t* record) : record_(record) {}

    void Text(size_t offset, size_t size, const String& text)
    {
        CopyTextToHost(text, reinterpret_cast<char*>(record_ + offset), size);
    }
    void Word(size_t offset, uint32_t value) { std::memcpy(record_ + offset, &value, sizeof value); }
    void Integer(size_t offset, int32_t value) { std::memcpy(record_ + offset, &value, sizeof value); }
    void Flag(size_t offset, bool value) { Word(offset, value ? 1u : 0u); }
    template <size_t N>
    void Flags(size_t offset, const std::array<bool, N>& values)
    {
        for (size_t i = 0; i < N; ++i)
            Flag(offset + 4 * i, values[i]);
    }
    template <size_t N>
    void Integers(size_t offset, const std::array<int32_t, N>& values, size_t first, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            Integer(offset + 4 * i, values[first + i]);
    }

private:
    uint8_t* record_;
};

}  // namespace

void CopyTextToHost(const String& text, char* buffer, size_t size)
{
    if (size == 0)
        return;
    const size_t length = std::min<size_t>(text.Length(), size - 1);
    if (length > 0)
        std::memcpy(buffer, text.CString(), length);
    buffer[length] = '\0';
}

int32_t HookCallWrapper::operator()(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle,
                                    void* data) const
{
    (core_->*before_)();
    const int32_t result = function_(magic, selector, threadIndex, hostHandle, data);
    (core_->*after_)();
    return result;
}

PluginCore::PluginCore(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
                       const HostProtocol::HostInfoBlock& hostInfo)
    : hostInfo_(hostInfo), definition_(PluginFactoryImpl::GetInstance()->GetDefinition()),
      hostCall_(callback ? HookCallWrapper(this, &PluginCore::BeforeHostCall, &PluginCore::AfterHostCall, callback)
                         : HookCallWrapper()),
      hostHandle_(hostHandle), hostText_(hostText), formatKind_(hostInfo.formatKind),
      threadController_(std::make_unique<ThreadController>("PluginCore"))
{
    languageOverride_ = ParseLanguageOverride(OptionText(hostInfo_));
}

PluginCore::~PluginCore() = default;

namespace {

// One name per format kind, in HostProtocol::FormatKind's order.
using FormatNames = std::array<const char*, HostProtocol::kFormatKindCount>;

String FormatNameOf(const FormatNames& names, int32_t formatKind)
{
    if (formatKind < 0 || formatKind >= static_cast<int32_t>(names.size()))
        return "?";
    return names[static_cast<size_t>(formatKind)];
}

}  // namespace

String PluginCore::GetFormatName(int32_t formatKind)
{
    static constexpr FormatNames names = {"SA",     "DX",     "VST",    "DPM-RT", "DPM-AS", "TDM",
                                          "AAX-RT", "AAX-AS", "AAX-TI", "AU",     "MAS",    "VST3"};
    return FormatNameOf(names, formatKind);
}

String PluginCore::GetFormatDisplayName(int32_t formatKind)
{
    static constexpr FormatNames names = {"Standalone", "DirectX", "VST",    "RTAS",       "AS",  "TDM",
                                          "AAX Native", "AAX AS",  "AAX TI", "Audio Unit", "MAS", "VST3"};
    return FormatNameOf(names, formatKind);
}

String PluginCore::GetVersionString() const
{
    return String("v%1.%2").Arg(definition_.GetVersionText()).Arg(definition_.GetBuildNumber()) + "." + "WIN64." +
           GetFormatName();
}

int32_t PluginCore::CallHost(int32_t selector, int32_t threadIndex, void* data)
{
    if (!hostCall_)
        QX_THROW(NoHostCallbackException, String("No host callback for host selector %1").Arg(selector));
    return hostCall_(HostProtocol::kMagic, selector, threadIndex, hostHandle_, data);
}

void PluginCore::SendParameterEvent(ParameterEvent kind, uint32_t hostParameterIndex, float value)
{
    HostProtocol::ParameterEventBlock block{kind, hostParameterIndex, value};
    CallHost(kHostParameterEvent, HostProtocol::kUIThread, &block);
}

int32_t PluginCore::HostSetLatency(int32_t threadIndex, uint32_t samples)
{
    return CallHost(kHostSetLatency, threadIndex, &samples);
}

uint8_t PluginCore::HostCanResizeWindow()
{
    uint8_t canResize = 0;
    CallHost(kHostCanResizeWindow, HostProtocol::kUIThread, &canResize);
    return canResize;
}

void PluginCore::HostResizeWindow(int32_t width, int32_t height)
{
    if (const auto limit = definition_.GetMaxEditorWidth())
        width = std::min(width, *limit);
    if (const auto limit = definition_.GetMaxEditorHeight())
        height = std::min(height, *limit);
    if (const auto limit = definition_.GetMinEditorWidth())
        width = std::max(width, *limit);
    if (const auto limit = definition_.GetMinEditorHeight())
        height = std::max(height, *limit);
    HostProtocol::ResizeBlock size{width, height};
    CallHost(kHostResizeWindow, HostProtocol::kUIThread, &size);
}

int32_t PluginCore::GetHostName()
{
    HostProtocol::HostNameBlock block{};
    const int32_t result = CallHost(kHostGetName, HostProtocol::kUIThread, &block);
    if (result != 0)
        return result;
    if (block.version != 0.0f)
        hostVersion_ = block.version;
    hostName_ = block.text ? String(block.text, block.length) : String();
    return result;
}

void PluginCore::HostRequest(uint32_t code)
{
    HostProtocol::HostRequestBlock block{code, 0, 0};
    CallHost(kHostRequest, HostProtocol::kUIThread, &block);
}

int32_t PluginCore::DescribePlugin(HostProtocol::DescriptionBlock& block)
{
    return DescribePlugin(block, PluginFactoryImpl::GetInstance()->GetDefinition(), HostProgram::DetectHostProgram());
}

int32_t PluginCore::DescribePlugin(HostProtocol::DescriptionBlock& block, const PluginDefinition& definition,
                                   int32_t hostProgram)
{
    block.hostInfo.optionText[sizeof block.hostInfo.optionText - 1] = '\0';
    if (block.record == nullptr)
        return HostProtocol::kNullBlock;
    const int32_t formatKind = block.hostInfo.formatKind;

    // Hosts that cannot resize an editor, and the formats whose wrappers cannot, get the
    // alternative size when the product has one.
    const bool hostResizes =
        formatKind != HostProtocol::kFormatAudioSuite && formatKind != HostProtocol::kFormatAAXAudioSuite &&
        hostProgram < HostProgram::kCount && HostProgram::IsResizable(hostProgram) &&
        !(formatKind == HostProtocol::kFormatVST && (hostProgram == 5 || hostProgram == 6 || hostProgram == 35));
    const bool defaultSize = !definition.UsesAlternativeEditorSize() || hostResizes;

    namespace Record = HostProtocol::DescriptionRecord;
    RecordWriter out(block.record);
    out.Text(Record::kCompanyName, Record::kCompanyNameSize, definition.GetCompanyName());
    out.Text(Record::kCompanyFullName, Record::kCompanyFullNameSize, definition.GetCompanyFullName());
    out.Text(Record::kBundleIdentifierPrefix, Record::kBundleIdentifierPrefixSize,
             definition.GetBundleIdentifierPrefix());
    out.Text(Record::kProductCode, Record::kProductCodeSize, definition.GetProductCode());
    out.Text(Record::kProductName, Record::kProductNameSize, definition.GetProductName());
    out.Text(Record::kProductNameWithVersion, Record::kProductNameWithVersionSize,
             definition.GetProductNameWithVersion());
    out.Text(Record::kVersionText, Record::kVersionTextSize, definition.GetVersionText());
    out.Integer(Record::kVersionNumber, definition.GetVersionNumber());
    out.Integer(Record::kBuildNumber, definition.GetBuildNumber());
    out.Integer(Record::kStateIdentifier, definition.GetStateIdentifier());
    out.Integer(Record::kStateFormatVersion, definition.GetStateFormatVersion());
    out.Flags(Record::kHostFormatFlags, definition.GetHostFormatFlags());
    out.Integers(Record::kHostIntegers, definition.GetHostIntegers(), 0, 3);
    out.Flags(Record::kHostFeatureFlags, definition.GetHostFeatureFlags());
    out.Flag(Record::kHostEditorFlag, definition.GetHostEditorFlag());
    out.Flag(Record::kAlternativeEditorSize, definition.UsesAlternativeEditorSize());
    out.Integer(Record::kProductNumber, static_cast<int16_t>(definition.GetProductNumber()));
    out.Flag(Record::kFirstHostIntegerZero, definition.IsFirstHostIntegerZero());
    out.Integer(Record::kHostEditorInteger, hostProgram == HostProgram::kLive ? 1 : definition.GetHostEditorInteger());
    out.Flag(Record::kHostEditorTrailingFlag, definition.GetHostEditorTrailingFlag());
    out.Integer(Record::kEditorWidth,
                defaultSize ? definition.GetDefaultEditorWidth() : definition.GetAlternativeEditorWidth());
    out.Integer(Record::kEditorHeight,
                defaultSize ? definition.GetDefaultEditorHeight() : definition.GetAlternativeEditorHeight());
    out.Text(Record::kHelpPathOverride, Record::kHelpPathOverrideSize, definition.GetHelpPathOverride());
    out.Integer(Record::kHostHelpInteger, definition.GetHostHelpInteger());
    out.Text(Record::kHostProductCode, Record::kHostProductCodeSize, definition.GetHostProductCode());
    out.Word(Record::kProductFourCC, definition.GetProductFourCC());
    out.Integer(Record::kHostCodeInteger, definition.GetHostCodeInteger());
    out.Text(Record::kCompanyNameVariants, Record::kCompanyNameVariantsSize, definition.GetCompanyNameVariants());
    out.Word(Record::kCompanyFourCC, definition.GetCompanyFourCC());
    out.Text(Record::kProductNameVariants, Record::kProductNameVariantsSize, definition.GetProductNameVariants());
    out.Text(Record::kHostExtraText, Record::kHostExtraTextSize, definition.GetHostExtraText());
    out.Word(Record::kHostProductFourCC, definition.GetHostProductFourCC());
    out.Integer(Record::kHostBufferInteger, definition.GetHostBufferInteger());
    const auto options = definition.GetHostOptionFlags();
    const auto extras = definition.GetHostExtraFlags();
    const std::array<bool, 11> flags = {definition.GetHostLegacyFlag(),
                                        definition.GetHostDerivedFlag(),
                                        options[0],
                                        options[1],
                                        options[2],
                                        options[3],
                                        extras[0],
                                        extras[1],
                                        extras[2],
                                        extras[3],
                                        definition.GetHostLastFlag()};
    out.Flags(Record::kHostFlags, flags);
    const auto zeros = definition.GetHostZeroIntegers();
    out.Integers(Record::kHostZeroIntegers, zeros, 0, 9);
    out.Integers(Record::kHostZeroIntegersTail, zeros, 9, 6);
    out.Flag(Record::kHostClosingFlag, definition.GetHostClosingFlag());
    out.Text(Record::kHostOptionText, Record::kHostOptionTextSize, definition.GetHostOptionText());
    out.Text(Record::kDisplayName, Record::kDisplayNameSize, definition.GetDisplayName());
    out.Word(Record::kAudioUnitType, definition.GetAudioUnitType());
    out.Word(Record::kAudioUnitCompanyFourCC, definition.GetAudioUnitCompanyFourCC());
    out.Word(Record::kAudioUnitProductFourCC, definition.GetAudioUnitProductFourCC());
    out.Text(Record::kToolWindowName, Record::kToolWindowNameSize, definition.GetToolWindowName());
    out.Word(Record::kHostCompanyFourCC, definition.GetHostCompanyFourCC());
    out.Word(Record::kHostSecondProductFourCC, definition.GetHostSecondProductFourCC());
    out.Integer(Record::kHostFinalInteger, definition.GetHostFinalInteger());
    out.Text(Record::kMapFilePath, Record::kMapFilePathSize, definition.GetMapFilePath());
    return HostProtocol::kDone;
}

bool PluginCore::GetDefaultStateChunk(uint32_t, uint64_t)
{
    return false;
}
bool PluginCore::GetStateChunk(uint32_t, uint64_t)
{
    return false;
}
bool PluginCore::SetStateChunk(uint32_t, uint64_t, uint32_t)
{
    return false;
}
bool PluginCore::CompareStateChunk(uint32_t, uint64_t, float, bool& equal)
{
    equal = false;
    return true;
}

int32_t PluginCore::GetAllocationLog(HostProtocol::AllocationLogBlock&)
{
    return HostProtocol::kDone;
}
void PluginCore::SetHostParameters(HostParameterSelectors* parameters)
{
    hostParameters_ = parameters != nullptr ? parameters : &noHostParameters_;
}
int32_t PluginCore::FindParameterAtPoint(void*)
{
    return HostProtocol::kOutOfRange;
}
int32_t PluginCore::SetSampleRateAndLayout(uint32_t, float, int32_t)
{
    return HostProtocol::kDone;
}
uint32_t PluginCore::GetLatency(uint32_t)
{
    return 0;
}
uint32_t PluginCore::GetTailLength(uint32_t)
{
    return 0;
}
uint32_t PluginCore::RecalculateLatency(uint32_t)
{
    return 0;
}
void PluginCore::SetProcessingActive(uint32_t, bool, bool)
{
}
void PluginCore::PreProcessBlock(uint32_t, void*)
{
}
void PluginCore::ProcessBlock(uint32_t, uint64_t, void*, uint32_t, void*, void*, bool, bool)
{
}
void PluginCore::ProcessSecondaryBlock(uint32_t, uint64_t, uint64_t)
{
}
uint32_t PluginCore::TransformQuery(uint32_t)
{
    return 0;
}
void PluginCore::TransformSetValue(float)
{
}
bool PluginCore::TransformRequest(uint32_t, uint32_t, uint32_t, uint64_t, void*, bool&, void*)
{
    return false;
}
int32_t PluginCore::EditorCommand(void*)
{
    return HostProtocol::kNoEditor;
}
void PluginCore::EditorKeyEvent(void*)
{
}
void PluginCore::EditorMouseEvent(void*)
{
}
int32_t PluginCore::ReservedQuery(uint32_t& value)
{
    value = 0;
    return HostProtocol::kDone;
}
int32_t PluginCore::ReservedOperation36(void*)
{
    return HostProtocol::kOutOfRange;
}
int32_t PluginCore::ReservedOperation37(void*)
{
    return HostProtocol::kOutOfRange;
}
int32_t PluginCore::HostNotification(uint32_t, uint32_t, uint32_t, uint64_t)
{
    return HostProtocol::kOutOfRange;
}
bool PluginCore::ImportTransformData(uint32_t, uint64_t)
{
    return false;
}
int32_t PluginCore::DebugControl(void*)
{
    return HostProtocol::kOutOfRange;
}
int32_t PluginCore::HostValue(void*)
{
    return HostProtocol::kDone;
}
