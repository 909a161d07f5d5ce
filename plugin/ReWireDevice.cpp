/*
 * Relays transport between a ReWire host and the device's panel. DriveAudio takes the host's
 * transport from the drive-in block, appends the panel's pending requests to the drive-out block
 * as events, and then exchanges messages over the channel. Idle follows the connection and takes
 * over that exchange once DriveAudio has been silent long enough. Both enter the exchange only by
 * trying the same lock, so neither thread waits for the other. Open has to succeed before any
 * message can pass, and Close ends the channel.
 */
#include "plugin/ReWireDevice.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "QxBase/Util/CriticalSection.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"

namespace ReWire {

namespace {

// The blocks are raw bytes, so values are copied out: a cast pointer would depend on the alignment
// of the block and break the aliasing rules.
template <typename T>
T Read(const uint8_t* block, size_t offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

template <typename T>
void Write(uint8_t* block, size_t offset, T value)
{
    std::memcpy(block + offset, &value, sizeof value);
}

// The set is an array of 32-bit words. Bit 37, for example, lands in the word at offset + 4, as
// its bit 5. A bit at or past bitCount would fall into the fields behind the set, so it is
// ignored.
void SetBit(uint8_t* block, size_t offset, uint32_t bit, uint32_t bitCount)
{
    if (bit >= bitCount)
        return;
    const size_t word = offset + 4 * (bit / 32);
    Write<uint32_t>(block, word, Read<uint32_t>(block, word) | (1u << (bit % 32)));
}

// Truncation toward zero, held to the i32 range; a value that is not a number gives 0.
int32_t TruncateToInt(double value)
{
    // Both comparisons are false for a value that is not a number, which leaves 0; the infinities
    // go to the ends of the range.
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<int32_t>::max() : (value < 0 ? std::numeric_limits<int32_t>::min() : 0);
    // The bounds are tested before the cast, because converting a double outside the i32 range is
    // undefined.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

constexpr uint32_t kTempoUnit = 60000;  // tempo in thousandths of a quarter note per minute

}  // namespace

void FillDeviceInfo(const PluginDefinition& definition, uint8_t* info)
{
    using namespace Layout;
    Write<uint32_t>(info, kInfoVersion, kDeviceVersion);
    CopyTextToHost(definition.GetReWireDeviceName(), reinterpret_cast<char*>(info + kInfoDeviceName), kNameSize);
    int32_t count = definition.GetReWireChannelCount();
    // The clamp keeps the names inside their field: 256 names of 32 bytes from offset 40 end at
    // 8232, where the channel bits begin.
    count = count < 0 ? 0 : (count > kMaxChannels ? kMaxChannels : count);
    Write<int32_t>(info, kInfoChannelCount, count);
    for (int32_t i = 0; i < count; ++i) {
        CopyTextToHost(definition.GetReWireChannelName(i),
                       reinterpret_cast<char*>(info + kInfoChannelNames + kNameSize * static_cast<size_t>(i)),
                       kNameSize);
        SetBit(info, kInfoChannelBits, definition.GetReWireChannelBit(i), kChannelBitCount);
        // Channels pair up as 0 and 1, 2 and 3 and so on; the definition is asked with the even
        // index of the pair.
        if (i % 2 == 0)
            SetBit(info, kInfoStereoPairBits, definition.GetReWireStereoPairBit(i), kStereoPairBitCount);
    }
    Write<int32_t>(info, kInfoValue, definition.GetReWireInfoValue());
}

// The clock is kept by reference and must outlive the device. Starting lastDrive_ at the present
// time makes Idle leave the exchange to the audio thread for the first silence window too.
ReWireDevice::ReWireDevice(String signature, const Util::TickCount& clock)
    : signature_(std::move(signature)), clock_(clock),
      lock_(std::make_unique<Atomic::CriticalSection>("ReWire Device Lock")), lastDrive_(clock.Now())
{
}

ReWireDevice::~ReWireDevice() = default;

int32_t ReWireDevice::Open(const uint8_t* openBlock)
{
    // Both values are kept even when the library fails to load or the channel is not created.
    sampleRate_ = Read<uint32_t>(openBlock, Layout::kOpenSampleRate);
    openValue_ = Read<uint32_t>(openBlock, Layout::kOpenValue);
    const int32_t loaded = library_.Load();
    if (loaded != kRWDOk)
        return loaded;
    // Structure size, then the pipe's room each way and its largest message.
    const RWDPipeInfo pipes[2] = {{sizeof(RWDPipeInfo), 8192, 8192}, {sizeof(RWDPipeInfo), 8192, 8192}};
    RWDComHandle handle = nullptr;
    const int32_t created = library_.comCreate(signature_.CString(), 2, pipes, &handle);
    if (created == kRWDOk) {
        channel_ = handle;
        hasChannel_ = true;
        return created;
    }
    // Without a channel the open is given back at once; the library is unloaded only when its
    // close answers 1, and a later Close does not give the open back a second time.
    library_.Release();
    return created;
}

bool ReWireDevice::IsCloseOK()
{
    return !hasChannel_ || library_.comCheckConnection(channel_) != kRWDConnected;
}

void ReWireDevice::Close()
{
    if (hasChannel_) {
        // The channel goes first, since destroying it is a call into the library that is released
        // next.
        library_.comDestroy(channel_);
        channel_ = nullptr;
        hasChannel_ = false;
    }
    library_.Release();
}

bool ReWireDevice::IsPanelAppLaunched()
{
    return hasChannel_ && library_.comCheckConnection(channel_) == kRWDConnected;
}

void ReWireDevice::SetAudioInfo(const uint8_t* info)
{
    sampleRate_ = Read<uint32_t>(info, Layout::kAudioInfoSampleRate);
}

void ReWireDevice::AddDriveAudioListener(Listener listener)
{
    // DriveAudio walks this list without a lock, so adding while it runs could move the elements
    // under it.
    listeners_.push_back(std::move(listener));
}

int32_t ReWireDevice::Ticks(std::optional<int32_t> samples) const
{
    const float rate = static_cast<float>(sampleRate_.value_or(0));
    // Without a sample rate a position has no length in ticks.
    if (rate == 0.0f)
        return 0;
    const float tempo = static_cast<float>(tempo_.value_or(0));
    // Samples to seconds, to quarter notes, to ticks: 44100 samples at rate 44100 are 1 second, a
    // tempo of 120000 gives 2 quarters per second, hence 2 * 15360 = 30720 ticks. An absent
    // position or tempo counts as 0.
    const float ticks = static_cast<float>(samples.value_or(0)) / rate * (tempo / kTempoUnit) * kTicksPerQuarter;
    return TruncateToInt(ticks);
}

bool ReWireDevice::AppendEvent(uint8_t* driveOut, uint16_t type, uint32_t first, uint32_t second, uint8_t flag)
{
    auto* events = Read<uint8_t*>(driveOut, Layout::kEventArray);
    const uint32_t count = Read<uint32_t>(driveOut, Layout::kEventCount);
    // The count includes the events already in the array. At 63 the last slot is filled and the
    // count becomes 64; from then on nothing is written.
    if (events == nullptr || count >= Layout::kDriveOutEventRoom)
        return false;
    uint8_t* event = events + static_cast<size_t>(count) * Layout::kEventSize;
    std::memset(event, 0, Layout::kEventSize);
    Write<uint16_t>(event, 0, type);
    Write<uint32_t>(event, 4, first);
    Write<uint32_t>(event, 8, second);
    event[12] = flag;
    Write<uint32_t>(driveOut, Layout::kEventCount, count + 1);
    return true;
}

void ReWireDevice::DriveAudio(const uint8_t* driveIn, uint8_t* driveOut)
{
    // Stamped before anything else, so that Idle sees the audio thread as active while this block
    // is still running.
    lastDrive_.store(clock_.Now());

    for (size_t i = 0; i < transportValues_.size(); ++i)
        transportValues_[i] = Read<uint32_t>(driveIn, Layout::kDriveValues + 4 * i);
    transportFlag_ = Read<uint32_t>(driveIn, Layout::kDriveFlag) != 0;
    const uint32_t tempo = Read<uint32_t>(driveIn, Layout::kDriveTempo);
    // Stored before the requests are handed over, because Ticks converts their positions with the
    // tempo of this block.
    tempo_ = tempo;
    const uint32_t rate = sampleRate_.value_or(0);

    // The pending requests and the position are shared with Idle's exchange, which runs when this
    // thread has been silent past the window but may still meet a block that stalled that long:
    // they are handed over only under the lock. The audio thread never waits: when Idle holds it,
    // this block skips the exchange, and the requests and the panel's messages wait for the next.
    if (Atomic::CriticalSection::ScopedLock lock(*lock_, Atomic::CriticalSection::ScopedLock::Try); lock.IsEntered()) {
        // A host may report a tempo or a sample rate of 0 (stopped, not yet set up): the position
        // would be infinite, so it is not reported until both are known.
        if (tempo != 0 && rate != 0) {
            // The inverse of Ticks: 30720 ticks are 2 quarters, at tempo 120000 that is 1 second,
            // at rate 44100 sample 44100. A position not yet sent is overwritten by the newer one.
            const double ticks = Read<int32_t>(driveIn, Layout::kDrivePositionTicks);
            playPosition_ = static_cast<float>(ticks / kTicksPerQuarter / (static_cast<double>(tempo) / kTempoUnit) *
                                               static_cast<double>(rate));
            playPositionPending_ = true;
        }

        // A request the host's array has no room for stays pending for the next block.
        if (driveOut != nullptr) {
            if (tempoRequestPending_ &&
                AppendEvent(driveOut, kTempoEvent, static_cast<uint32_t>(tempoRequest_.value_or(0)), 0, 0)) {
                tempoRequestPending_ = false;
                tempoRequest_.reset();
            }
            // ApplyMessage leaves at most one of the two set, so a single event carries the latest
            // of the panel's play and stop requests.
            if ((playRequest_ || stopRequest_) &&
                AppendEvent(driveOut, playRequest_ ? kPlayEvent : kStopEvent, 0, 0, 0)) {
                playRequest_ = false;
                stopRequest_ = false;
            }
            if (repositionPending_ &&
                AppendEvent(driveOut, kRepositionEvent, static_cast<uint32_t>(Ticks(reposition_)), 0, 0)) {
                repositionPending_ = false;
                reposition_.reset();
            }
            if (loopRequestPending_ &&
                AppendEvent(driveOut, kLoopEvent, static_cast<uint32_t>(Ticks(loopStart_)),
                            static_cast<uint32_t>(Ticks(loopEnd_)), loopOn_.value_or(false) ? 1 : 0)) {
                loopRequestPending_ = false;
                loopStart_.reset();
                loopEnd_.reset();
                loopOn_.reset();
            }
        }

        // Comes after the requests were handed over, so what is read here reaches the host with a
        // later block.
        ReadMessages();
        SendMessages();
    }

    // Listeners run outside the lock, on the audio thread. Each event goes to every listener in
    // the order they were added, before the next event is taken.
    if (!listeners_.empty()) {
        const uint32_t count = Read<uint32_t>(driveIn, Layout::kEventCount);
        const auto* events = Read<const uint8_t*>(driveIn, Layout::kEventArray);
        for (uint32_t e = 0; events != nullptr && e < count; ++e)
            for (size_t l = 0; l < listeners_.size(); ++l)
                listeners_[l](events + static_cast<size_t>(e) * Layout::kEventSize, l);
    }
}

void ReWireDevice::Idle()
{
    if (!hasChannel_) {
        linkState_.store(kNotConnected);
        return;
    }
    const int32_t connection = library_.comCheckConnection(channel_);
    if (connection == kRWDConnected) {
        int expected = kNotConnected;
        // Moves only from not connected to connected. A plain store would wipe out a reply that is
        // requested or already sent, since the panel is connected in those states too.
        linkState_.compare_exchange_strong(expected, kConnected);
    } else if (connection == kRWDNotConnected) {
        linkState_.store(kNotConnected);
    }
    // An elapsed time of exactly 1000 ms still counts as active. The lock is only tried, because a
    // stalled block may resume at this moment; the exchange is then left to it or to the next idle
    // pass.
    if (Util::TickCount::Elapsed(lastDrive_.load(), clock_.Now()) > kDriveSilenceMs) {
        Atomic::CriticalSection::ScopedLock lock(*lock_, Atomic::CriticalSection::ScopedLock::Try);
        if (lock.IsEntered()) {
            ReadMessages();
            SendMessages();
        }
    }
}

void ReWireDevice::ReadMessages()
{
    if (!hasChannel_ || linkState_.load() != kConnected)
        return;
    uint32_t available = 0;
    // Empties the pipe in one go. The link state is checked only on entry, so messages queued
    // behind a hello are still applied in this pass.
    while (library_.comBytesAvailable(channel_, kPipeFromPanel, &available) == kRWDOk && available > 0) {
        uint32_t size = 0;
        if (library_.comRead(channel_, kPipeFromPanel, &size, readBuffer_.data()) != kRWDOk)
            break;
        // A message of another size is taken off the pipe and ignored.
        if (size == Layout::kMessageSize)
            ApplyMessage(readBuffer_.data());
    }
}

void ReWireDevice::ApplyMessage(const uint8_t* message)
{
    using namespace Layout;
    // The value counts only when its presence byte is set; otherwise the request is still marked
    // pending, with no value, and reaches the host as 0.
    const auto first = [&]() -> std::optional<int32_t> {
        if (message[kMessageFirstPresent] == 0)
            return std::nullopt;
        return Read<int32_t>(message, kMessageFirst);
    };
    switch (Read<uint32_t>(message, kMessageType)) {
    case kTempoMessage:
        // Requests are not queued: a second tempo message before the host took the first replaces
        // it. Position and loop requests work the same way.
        tempoRequest_ = first();
        tempoRequestPending_ = true;
        break;
    case kPlayMessage:
        playRequest_ = true;
        stopRequest_ = false;
        break;
    case kStopMessage:
        playRequest_ = false;
        stopRequest_ = true;
        break;
    case kPositionMessage:
        reposition_ = first();
        repositionPending_ = true;
        break;
    case kLoopMessage:
        loopStart_ = first();
        loopEnd_ = message[kMessageSecondPresent] != 0 ? std::optional<int32_t>(Read<int32_t>(message, kMessageSecond))
                                                       : std::nullopt;
        loopOn_ = message[kMessageFlagPresent] != 0 ? std::optional<bool>(message[kMessageFlag] != 0) : std::nullopt;
        loopRequestPending_ = true;
        break;
    case kHelloMessage:
        if (message[kMessageFlag] != 0)
            linkState_.store(kReplyRequested);
        break;
    default:
        break;
    }
}

bool ReWireDevice::SendMessage(const uint8_t* message)
{
    // Asked first so that a full pipe is told apart from a lost link: only the latter changes the
    // link state, and both return false.
    const int32_t fits = library_.comDoesMessageFit(channel_, kPipeToPanel, Layout::kMessageSize);
    if (fits == kRWDNotConnected) {
        linkState_.store(kNotConnected);
        return false;
    }
    return fits == kRWDOk && library_.comSend(channel_, kPipeToPanel, Layout::kMessageSize, message) == kRWDOk;
}

void ReWireDevice::SendMessages()
{
    using namespace Layout;
    if (!hasChannel_)
        return;
    const int state = linkState_.load();
    if (state != kConnected && state != kReplyRequested)
        return;
    if (playPositionPending_) {
        std::array<uint8_t, kMessageSize> message{};
        Write<uint32_t>(message.data(), kMessageType, kPositionMessage);
        Write<int32_t>(message.data(), kMessageFirst, TruncateToInt(playPosition_));
        message[kMessageFirstPresent] = 1;
        // A position that could not be sent stays pending for the next exchange.
        if (SendMessage(message.data()))
            playPositionPending_ = false;
    }
    // The state is read again because sending the position may just have lost the link.
    if (linkState_.load() == kReplyRequested) {
        // Set before the send, as SendMessage may store kNotConnected, which a store after it
        // would overwrite.
        linkState_.store(kReplySent);
        std::array<uint8_t, kMessageSize> message{};
        Write<uint32_t>(message.data(), kMessageType, kHelloMessage);
        message[kMessageFlag] = 1;
        message[kMessageFlagPresent] = 1;
        if (SendMessage(message.data()))
            playPositionPending_ = false;
    }
}

}  // namespace ReWire
