#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/chain/ParamTable.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace PresetState {

// An element without audio work or parameters whose whole state is a few texts kept in its extra
// bytes, so that they travel inside every saved state unchanged. The DSP set keys it "Preset
// State"; its own record name is "PresetState".
//
// Extra bytes: one zero-padded UTF-8 field per text (first, second, then the further ones), each
// holding at most its size - 1 bytes so that a terminating zero always fits. No header.
//
// [ui-thread] The extra-bytes operations run where the state is written and read.
class PresetState : public ElementDispatcher {
public:
    static constexpr uint32_t kFieldSize = 1024;

    PresetState(ElementHost* host, float sampleRate, ChannelConfig config, unsigned furtherFieldCount);

    static std::vector<ParamTableRow<PresetState>> BuildParamTable() { return {}; }

    // Emitted after texts were read from extra bytes.
    Signal<> TextsRestoredSignal;

    const String& GetFirstText() const { return firstText_; }
    const String& GetSecondText() const { return secondText_; }
    const std::vector<String>& GetFurtherTexts() const { return furtherTexts_; }
    void SetFirstText(String text) { firstText_ = std::move(text); }
    void SetSecondText(String text) { secondText_ = std::move(text); }
    // An index past the fixed count is ignored.
    void SetFurtherText(unsigned index, String text);
    // What a state without this element's bytes starts from, when enabled.
    void SetDefaultFirstText(String text, bool use);

    bool AcceptsSetup(float, ChannelConfig) override { return true; }
    unsigned GetExtraBytesSize() override;
    // A buffer of any other size than GetExtraBytesSize is left alone by all three.
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override;
    void WriteExtraBytes(std::span<uint8_t> buffer) override;
    void ReadExtraBytes(std::span<const uint8_t> buffer) override;

private:
    static void WriteField(std::span<uint8_t> field, const String& text);
    static String ReadField(std::span<const uint8_t> field);

    String firstText_;
    String secondText_;
    std::vector<String> furtherTexts_;
    String defaultFirstText_;
    bool useDefaultFirstText_ = false;
    unsigned furtherFieldCount_;
    uint32_t firstFieldSize_ = kFieldSize;
    uint32_t secondFieldSize_ = kFieldSize;
    uint32_t furtherFieldSize_ = kFieldSize;
};

}  // namespace PresetState
}  // namespace DSP
