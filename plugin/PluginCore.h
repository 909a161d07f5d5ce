#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/Exception.h"
#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "plugin/HostParameterSelectors.h"
#include "plugin/SelectorTable.h"
#include "plugin/ThreadController.h"

class PluginCore;
class PluginDefinition;

// Raised by every host-callback sender of a core that was created without a host callback.
class NoHostCallbackException : public Exception::Base {
public:
    using Exception::Base::Base;
};

// The host callback as the core calls it: the core's before-hook, the host, the after-hook, so
// that the instance can step out of its UI code while the host runs.
class HookCallWrapper {
public:
    using Hook = void (PluginCore::*)();

    HookCallWrapper() = default;
    HookCallWrapper(PluginCore* core, Hook before, Hook after, HostProtocol::HostCallback function)
        : core_(core), before_(before), after_(after), function_(function)
    {
    }

    explicit operator bool() const { return function_ != nullptr; }
    int32_t operator()(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle, void* data) const;

private:
    PluginCore* core_ = nullptr;
    Hook before_ = nullptr;
    Hook after_ = nullptr;
    HostProtocol::HostCallback function_ = nullptr;
};

// The protocol side of a plug-in instance: what the wrapper handed over at creation, the thread
// controller, the questions about the host, the calls back into the host, and the product
// description of selector 0. The selector operations are virtual: the core answers "not handled"
// (or what the protocol fixes for it), the instance overrides what it serves.
//
// The core takes no lock itself; the entry holds the thread controller's lock where the protocol
// says so.
class PluginCore {
public:
    // Host callback selectors the core and the instance send, and the parameter event kinds of
    // host selector 1.
    using HostSelector = HostProtocol::HostSelector;
    using enum HostProtocol::HostSelector;
    using ParameterEvent = HostProtocol::ParameterEvent;
    using enum HostProtocol::ParameterEvent;
    static constexpr uint32_t kReinstantiateRequest = HostProtocol::kReinstantiateRequest;

    // [any-thread] A null callback leaves the core without one: every sender then throws.
    PluginCore(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
               const HostProtocol::HostInfoBlock& hostInfo);
    virtual ~PluginCore();
    PluginCore(const PluginCore&) = delete;
    PluginCore& operator=(const PluginCore&) = delete;

    // [any-thread] Selector 0: fills the wrapper's description record from the factory's definition for the
    // host program this process runs in. 5 for a null record, else 0. Sets the last byte of the
    // option text to NUL.
    static int32_t DescribePlugin(HostProtocol::DescriptionBlock& block);
    // The same with the definition and the host program given.
    static int32_t DescribePlugin(HostProtocol::DescriptionBlock& block, const PluginDefinition& definition,
                                  int32_t hostProgram);

    // [any-thread] The name of a format kind; "?" outside 0 to 11.
    static String GetFormatName(int32_t formatKind);
    String GetFormatName() const { return GetFormatName(formatKind_); }
    // [any-thread] The name of a format kind as the usage report shows it ("Audio Unit" for 9);
    // "?" outside 0 to 11.
    static String GetFormatDisplayName(int32_t formatKind);
    // [any-thread] "v<version>.<build>.WIN64.<format>".
    String GetVersionString() const;

    // [any-thread] Calls the host with the protocol magic and the host handle; throws
    // NoHostCallbackException when there is no callback.
    int32_t CallHost(int32_t selector, int32_t threadIndex, void* data);

    // [ui-thread] Host selector 1 (thread index 1); the host's answer is ignored.
    void SendParameterEvent(ParameterEvent kind, uint32_t hostParameterIndex, float value);
    // [any-thread] Host selector 2 on the given thread index; the host's answer.
    int32_t HostSetLatency(int32_t threadIndex, uint32_t samples);
    // [ui-thread] Host selector 10: the byte the host stored (non-zero: the editor may resize).
    uint8_t HostCanResizeWindow();
    // [ui-thread] Host selector 11 with the size held to the definition's editor limits.
    void HostResizeWindow(int32_t width, int32_t height);
    // [ui-thread] Host selector 13; a successful answer sets the host name and version. The
    // host's result.
    int32_t GetHostName();
    // [ui-thread] Host selector 21 with the code; the host's answer is ignored.
    void HostRequest(uint32_t code);

    const String& HostName() const { return hostName_; }
    std::optional<float> HostVersion() const { return hostVersion_; }
    std::optional<Language::UILanguage> LanguageOverride() const { return languageOverride_; }
    const String& HostText() const { return hostText_; }
    int32_t FormatKind() const { return formatKind_; }
    const HostProtocol::HostInfoBlock& HostInfo() const { return hostInfo_; }
    const PluginDefinition& Definition() const { return definition_; }
    ThreadController& GetThreadController() const { return *threadController_; }
    // Emitted by selector 40 on the calling thread.
    const Signal<>& HostSignal() const { return hostSignal_; }

    // Cleared by selector 32 when the host takes or sets a state.
    bool IsStillDefault() const { return stillDefault_; }
    void ClearStillDefault() { stillDefault_ = false; }

    // Selector operations, each reached by its row of HostProtocol::kSelectors with that row's
    // checks done and its lock held. Thread indices as the entry passes them; blocks are the
    // wrapper's. "Under its index's lock" means the lock of the calling thread index, so a call of
    // the processing thread and one of the UI thread may run at the same time.
    //
    // State chunk (selector 32); the core has no state: size 0, every transfer fails, a compare
    // succeeds with the chunks unequal.
    // [ui-thread] Bytes the current state needs; 0 when no state can be made.
    virtual uint32_t GetStateChunkSize() { return 0; }
    // [ui-thread] Writes the default state's chunk into the host's `size` bytes at `data`.
    virtual bool GetDefaultStateChunk(uint32_t size, uint64_t data);
    // [ui-thread] Writes the current state's chunk into the host's `size` bytes at `data`.
    virtual bool GetStateChunk(uint32_t size, uint64_t data);
    // [ui-thread] Restores the state from the host's chunk; false leaves the state as it was.
    virtual bool SetStateChunk(uint32_t size, uint64_t data, uint32_t version);
    // [ui-thread] Sets `equal` when the chunk matches the current state within `tolerance`.
    virtual bool CompareStateChunk(uint32_t size, uint64_t data, float tolerance, bool& equal);

    // [any-thread, the host callback's] Runs just before every host callback.
    virtual void BeforeHostCall() {}
    // [any-thread, the host callback's] Runs just after every host callback.
    virtual void AfterHostCall() {}

    // [any-thread, under its index's lock] Selector 5: the host starts the instance.
    virtual void Initialize() {}
    // [any-thread, under its index's lock] Selector 6: the host stops the instance.
    virtual void Uninitialize() {}
    // [any-thread, under its index's lock] Selector 2: hands over the allocation record; 0 or 5.
    virtual int32_t GetAllocationLog(HostProtocol::AllocationLogBlock& block);
    // [any-thread, under its index's lock] Selectors 8 to 15 go to the installed host parameters
    // (count, describe, get and set of the automatable list, then of the full list); a core without
    // any answers 6.
    HostParameterSelectors& GetHostParameterSelectors() const { return *hostParameters_; }
    // [ui-thread, under the processing and then the UI lock] What selectors 8 to 15 go to from
    // now on, kept alive by the caller while installed; null gives back the core's none.
    void SetHostParameters(HostParameterSelectors* parameters);
    // [any-thread, under its index's lock] Selector 16: the host parameter under an editor point;
    // the core has no parameters (6).
    virtual int32_t FindParameterAtPoint(void* args);
    // [any-thread, both locks held] Selector 17: re-prepares for the rate and layout; the entry's
    // answer.
    virtual int32_t SetSampleRateAndLayout(uint32_t threadIndex, float sampleRate, int32_t channelConfig);
    // [any-thread, under its index's lock] Selector 18: the latency of the index's side, in samples.
    virtual uint32_t GetLatency(uint32_t threadIndex);
    // [any-thread, under its index's lock] Selector 19: the tail length, in samples.
    virtual uint32_t GetTailLength(uint32_t threadIndex);
    // [any-thread, both locks held] Selector 20: sums the latency anew, in samples.
    virtual uint32_t RecalculateLatency(uint32_t threadIndex);
    // [any-thread, both locks held] Selector 21: the host switches processing on or off.
    virtual void SetProcessingActive(uint32_t threadIndex, bool active, bool keepState);
    // [processing-thread] Selector 22: forgets what earlier blocks left behind.
    virtual void ResetProcessing() {}
    // [processing-thread] Selector 23, before the block: the host's hook word and data.
    virtual void PreProcessBlock(uint32_t word, void* data);
    // [processing-thread] Selector 23 with a frame count other than 0: processes one host block.
    virtual void ProcessBlock(uint32_t frames, uint64_t buffers, void* transport, uint32_t groupCount, void* groups,
                              void* groupCounts, bool hostFlag1, bool hostFlag2);
    // [processing-thread] Selector 23, after the block.
    virtual void PostProcessBlock() {}
    // [processing-thread] Selector 24 with a frame count other than 0.
    virtual void ProcessSecondaryBlock(uint32_t frames, uint64_t first, uint64_t second);
    // Selectors 25 to 28, forwarded to the transform; they accept every thread index.
    // [any-thread, under any index's lock] Selector 25: the transform's answer to the value.
    virtual uint32_t TransformQuery(uint32_t value);
    // [any-thread, under any index's lock] Selector 26: hands the value to the transform.
    virtual void TransformSetValue(float value);
    // [any-thread, under any index's lock] Selector 27: notifies the transform.
    virtual void TransformNotify() {}
    // [any-thread, under any index's lock] Selector 28: the transform's answer; `flag` in and out.
    virtual bool TransformRequest(uint32_t first, uint32_t second, uint32_t third, uint64_t value, void* data,
                                  bool& flag, void* tail);
    // [ui-thread] Selector 29: opens, closes or asks about the editor; 7 without one.
    virtual int32_t EditorCommand(void* args);
    // [ui-thread] Selector 30: a host key event; the handled flag goes into the block.
    virtual void EditorKeyEvent(void* args);
    // [ui-thread] Selector 31: a host mouse event; the handled flag goes into the block.
    virtual void EditorMouseEvent(void* args);
    // [any-thread, under its index's lock] Selector 35: a reserved query; the core answers 0.
    virtual int32_t ReservedQuery(uint32_t& value);
    // [any-thread, under its index's lock] Selector 36: reserved; the core answers 6.
    virtual int32_t ReservedOperation36(void* args);
    // [any-thread, under its index's lock] Selector 37: reserved; the core answers 6.
    virtual int32_t ReservedOperation37(void* args);
    // [any-thread, under its index's lock] Selector 41: a host notification; the code answered.
    virtual int32_t HostNotification(uint32_t threadIndex, uint32_t code, uint32_t size, uint64_t data);
    // [ui-thread] Selector 33: hands imported data to the transform; false when nobody takes it.
    virtual bool ImportTransformData(uint32_t size, uint64_t data);
    // [any-thread, no lock] Selector 38: lists the elements and installs the reset callback.
    virtual int32_t DebugControl(void* args);
    // [any-thread] Reached by no selector; the core answers 0.
    virtual int32_t HostValue(void* args);

private:
    Signal<> hostSignal_;
    HostProtocol::HostInfoBlock hostInfo_;
    std::optional<Language::UILanguage> languageOverride_;
    const PluginDefinition& definition_;
    HookCallWrapper hostCall_;
    void* hostHandle_;
    String hostText_;
    int32_t formatKind_;
    bool stillDefault_ = true;
    String hostName_;
    std::optional<float> hostVersion_;
    std::unique_ptr<ThreadController> threadController_;
    NoHostParameters noHostParameters_;
    HostParameterSelectors* hostParameters_ = &noHostParameters_;
};

// Copies a text into a host buffer of `size` bytes: cut to size - 1 bytes and NUL-terminated; a
// null text gives an empty one. Nothing is written for a size of 0.
void CopyTextToHost(const String& text, char* buffer, size_t size);
