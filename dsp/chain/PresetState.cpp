#include "dsp/chain/PresetState.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace DSP {
namespace PresetState {

PresetState::PresetState(ElementHost* host, float sampleRate, ChannelConfig config, unsigned furtherFieldCount)
    : ElementDispatcher(host, "PresetState", sampleRate, config), furtherTexts_(furtherFieldCount),
      furtherFieldCount_(furtherFieldCount)
{
    RegisterParams(*this);
}

void PresetState::SetFurtherText(unsigned index, String text)
{
    if (index < furtherTexts_.size())
        furtherTexts_[index] = std::move(text);
}

void PresetState::SetDefaultFirstText(String text, bool use)
{
    defaultFirstText_ = std::move(text);
    useDefaultFirstText_ = use;
}

unsigned PresetState::GetExtraBytesSize()
{
    return furtherFieldCount_ * furtherFieldSize_ + firstFieldSize_ + secondFieldSize_;
}

void PresetState::WriteField(std::span<uint8_t> field, const String& text)
{
    if (text.IsNull() || field.empty())
        return;
    const size_t count = std::min<size_t>(text.Length(), field.size() - 1);
    std::memcpy(field.data(), text.CString(), count);
}

String PresetState::ReadField(std::span<const uint8_t> field)
{
    if (field.empty())
        return String(std::string());
    const size_t limit = field.size() - 1;
    const void* zero = std::memchr(field.data(), 0, limit);
    const size_t length =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field.data()) : limit;
    return String(std::string(reinterpret_cast<const char*>(field.data()), length));
}

void PresetState::WriteDefaultExtraBytes(std::span<uint8_t> buffer)
{
    if (buffer.size() != GetExtraBytesSize())
        return;
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    if (useDefaultFirstText_)
        WriteField(buffer.subspan(0, firstFieldSize_), defaultFirstText_);
}

void PresetState::WriteExtraBytes(std::span<uint8_t> buffer)
{
    if (buffer.size() != GetExtraBytesSize())
        return;
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    WriteField(buffer.subspan(0, firstFieldSize_), firstText_);
    WriteField(buffer.subspan(firstFieldSize_, secondFieldSize_), secondText_);
    size_t offset = size_t{firstFieldSize_} + secondFieldSize_;
    for (const String& text : furtherTexts_) {
        WriteField(buffer.subspan(offset, furtherFieldSize_), text);
        offset += furtherFieldSize_;
    }
}

void PresetState::ReadExtraBytes(std::span<const uint8_t> buffer)
{
    if (buffer.size() != GetExtraBytesSize())
        return;
    firstText_ = ReadField(buffer.subspan(0, firstFieldSize_));
    secondText_ = ReadField(buffer.subspan(firstFieldSize_, secondFieldSize_));
    size_t offset = size_t{firstFieldSize_} + secondFieldSize_;
    for (String& text : furtherTexts_) {
        text = ReadField(buffer.subspan(offset, furtherFieldSize_));
        offset += furtherFieldSize_;
    }
    TextsRestoredSignal.Emit();
}

}  // namespace PresetState
}  // namespace DSP
