#include "tools/host/ProcessCommand.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProcessCall.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"
#include "tools/host/CallFailures.h"
#include "tools/host/ChunkPipe.h"
#include "tools/host/InstanceOptions.h"
#include "tools/host/SoundFile.h"

namespace HostTool {

namespace {

using Util::kProcessingThread;
using Util::kUIThread;
// Files longer than this show a progress bar.
constexpr int64_t kProgressSeconds = 5;
constexpr int kBarWidth = 40;

// What the processing thread shares with the UI thread.
struct Progress {
    std::atomic<int64_t> written{0};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::condition_variable wake;
    // Set by the processing thread before `finished`.
    std::string failure;
    uint32_t latency = 0;
    std::optional<uint32_t> laterLatency;
};

class ProgressBar {
public:
    ProgressBar(std::ostream& err, int64_t total, bool shown) : err_(err), total_(total), shown_(shown) {}

    void Show(int64_t done)
    {
        if (!shown_ || total_ <= 0)
            return;
        const int percent = static_cast<int>(done * 100 / total_);
        if (percent == percent_)
            return;
        percent_ = percent;
        const int filled = percent * kBarWidth / 100;
        err_ << "\rpellux-host: processing [" << std::string(static_cast<size_t>(filled), '#')
             << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "] " << percent << "%" << std::flush;
        open_ = true;
    }
    // Ends the bar's line, so that what follows starts a line of its own.
    void Finish()
    {
        if (open_)
            err_ << "\n" << std::flush;
        open_ = false;
    }

private:
    std::ostream& err_;
    int64_t total_;
    bool shown_;
    int percent_ = -1;
    bool open_ = false;
};

// The latency the plug-in reports for the processing side: its last report through host callback
// 2, else what selector 18 answers (the instance stores its first latency without telling).
uint32_t CurrentLatency(const Host::HostSide& host, const Host::PluginInstance& instance, Host::ArgumentBlock& query)
{
    if (const std::optional<uint32_t> reported = host.ReportedLatency(kProcessingThread))
        return *reported;
    query.Put<uint32_t>(offsetof(HostProtocol::WordBlock, value), 0);
    if (instance.Call(HostProtocol::Selector::GetLatency, kProcessingThread, query.Data()) == 0)
        return query.Get<uint32_t>(offsetof(HostProtocol::WordBlock, value));
    return 0;
}

// A run of stereo frames between the file's interleaved order and two channels, in one loop each
// way that the compiler vectorises. The file's threads do this, beside the processing.
void Deinterleave(const float* __restrict frames, int64_t n, float* __restrict left, float* __restrict right)
{
    for (int64_t i = 0; i < n; ++i) {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
    }
}
void Interleave(const float* __restrict left, const float* __restrict right, int64_t n, float* __restrict frames)
{
    for (int64_t i = 0; i < n; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
}

// Frames read from the input and written to the output per call of libsndfile, which passes
// every call on to the file: small blocks would otherwise cost a read and a write each.
constexpr int64_t kFileChunkFrames = 8192;
// Chunks in flight each way: enough that neither the file nor the blocks wait for the other
// while both keep up on average, and that the side which waits is woken seldom (a wake-up costs
// the waking side, the processing thread, several microseconds on a virtual machine).
constexpr size_t kChunksInFlight = 32;

// A chunk's samples as two channels of `frames` each: the left one first, then the right.
float* LeftOf(ChunkPipe::Chunk& chunk)
{
    return chunk.samples.data();
}
float* RightOf(ChunkPipe::Chunk& chunk, int64_t frames)
{
    return chunk.samples.data() + frames;
}

// The input, read ahead a chunk at a time on a thread of its own and handed out in blocks, so
// that reading the file and sorting its frames into channels run beside the processing.
class ChunkedReader {
public:
    ChunkedReader(SoundFile& file, int64_t frames, uint32_t blockSize)
        : chunkFrames_(std::max<int64_t>(kFileChunkFrames, blockSize)),
          pipe_(kChunksInFlight, static_cast<size_t>(chunkFrames_) * 2),
          thread_([this, &file, frames] { ReadAll(file, frames); })
    {
    }
    ~ChunkedReader()
    {
        pipe_.Close();
        thread_.join();
    }

    // Copies up to `wanted` frames of the input into the two channels; the count copied, short
    // only at the end of the input or when reading failed (then Failed()).
    int64_t Take(int64_t wanted, float* left, float* right)
    {
        if (next_ == held_ && !failed_) {
            if (chunk_ != nullptr)
                pipe_.Give();
            chunk_ = pipe_.Take();
            held_ = chunk_ != nullptr ? chunk_->frames : 0;
            next_ = 0;
            failed_ = chunk_ != nullptr && held_ < chunk_->asked;
        }
        const int64_t n = std::min(wanted, held_ - next_);
        if (n > 0) {
            std::memcpy(left, LeftOf(*chunk_) + next_, static_cast<size_t>(n) * sizeof(float));
            std::memcpy(right, RightOf(*chunk_, chunkFrames_) + next_, static_cast<size_t>(n) * sizeof(float));
        }
        next_ += n;
        return n;
    }
    bool Failed() const { return failed_; }

private:
    // [reading thread] The whole input into the pipe; a short read is its last chunk.
    void ReadAll(SoundFile& file, int64_t frames)
    {
        std::vector<float> interleaved(static_cast<size_t>(chunkFrames_) * 2);
        for (int64_t remaining = frames; remaining > 0;) {
            ChunkPipe::Chunk* chunk = pipe_.Free();
            if (chunk == nullptr)
                return;
            const int64_t ask = std::min(chunkFrames_, remaining);
            chunk->asked = ask;
            chunk->frames = std::max<int64_t>(file.Read(interleaved.data(), ask), 0);
            Deinterleave(interleaved.data(), chunk->frames, LeftOf(*chunk), RightOf(*chunk, chunkFrames_));
            pipe_.Hand();
            if (chunk->frames < ask)
                break;
            remaining -= ask;
        }
        pipe_.Finish();
    }

    const int64_t chunkFrames_;
    ChunkPipe pipe_;
    ChunkPipe::Chunk* chunk_ = nullptr;
    int64_t held_ = 0;
    int64_t next_ = 0;
    bool failed_ = false;
    // Last: it starts once everything it uses exists.
    std::thread thread_;
};

// The output, gathered into chunks that a thread of its own puts into the file's order and
// writes, so that writing the file runs beside the processing.
class ChunkedWriter {
public:
    explicit ChunkedWriter(SoundFile& file)
        : pipe_(kChunksInFlight, static_cast<size_t>(kFileChunkFrames) * 2), thread_([this, &file] { WriteAll(file); })
    {
    }
    ~ChunkedWriter()
    {
        pipe_.Close();
        if (thread_.joinable())
            thread_.join();
    }

    // Copies n frames of the two channels behind the chunk's frames, handing each chunk that
    // fills to the writing thread; false once writing failed (some frames may then be lost).
    bool Write(const float* left, const float* right, int64_t n)
    {
        while (n > 0) {
            if (chunk_ == nullptr || chunk_->frames == kFileChunkFrames) {
                if (chunk_ != nullptr)
                    pipe_.Hand();
                chunk_ = pipe_.Free();
                if (chunk_ == nullptr)
                    return false;
            }
            const int64_t run = std::min(n, kFileChunkFrames - chunk_->frames);
            const auto bytes = static_cast<size_t>(run) * sizeof(float);
            std::memcpy(LeftOf(*chunk_) + chunk_->frames, left, bytes);
            std::memcpy(RightOf(*chunk_, kFileChunkFrames) + chunk_->frames, right, bytes);
            chunk_->frames += run;
            left += run;
            right += run;
            n -= run;
        }
        return true;
    }
    // Writes what is left and waits until the file has it; false when writing failed.
    bool Finish()
    {
        if (chunk_ != nullptr && chunk_->frames > 0)
            pipe_.Hand();
        chunk_ = nullptr;
        pipe_.Finish();
        if (thread_.joinable())
            thread_.join();
        return !failed_.load();
    }
    // Frames written to the file so far.
    int64_t Written() const { return written_.load(); }

private:
    // [writing thread] Every handed chunk into the file, until the first that fails; then the
    // pipe closes, and the processing side learns it from Next.
    void WriteAll(SoundFile& file)
    {
        std::vector<float> interleaved(static_cast<size_t>(kFileChunkFrames) * 2);
        while (ChunkPipe::Chunk* chunk = pipe_.Take()) {
            Interleave(LeftOf(*chunk), RightOf(*chunk, kFileChunkFrames), chunk->frames, interleaved.data());
            if (!file.Write(interleaved.data(), chunk->frames)) {
                failed_.store(true);
                pipe_.Close();
                return;
            }
            written_.fetch_add(chunk->frames);
            pipe_.Give();
        }
    }

    ChunkPipe pipe_;
    ChunkPipe::Chunk* chunk_ = nullptr;
    std::atomic<int64_t> written_{0};
    std::atomic<bool> failed_{false};
    // Last: it starts once everything it uses exists.
    std::thread thread_;
};

// The processing thread's work: every input frame and then `latency` frames of silence go
// through the instance; the first `latency` frames that come out are dropped, so that the output
// is as long as the input and lines up with it.
void Render(SoundFile& input, SoundFile& output, const Host::HostSide& host, const Host::PluginInstance& instance,
            uint32_t blockSize, Progress& progress)
{
    const int64_t inputFrames = input.GetFormat().frames;
    // Made before the first block: the block path allocates nothing.
    ChunkedReader reader(input, inputFrames, blockSize);
    ChunkedWriter writer(output);
    std::vector<float> left(blockSize), right(blockSize);
    float* channels[2] = {left.data(), right.data()};
    auto call = std::make_unique<Host::ProcessCall>();
    Host::ArgumentBlock query(8);
    call->Transport().SetState(Host::TransportRecord::kPlaying);
    call->Transport().SetTempo(120.0);
    call->Transport().SetTimeSignature(4, 4);

    int64_t fed = 0;
    int64_t read = 0;
    std::optional<uint32_t> latency;
    std::string failure;
    while (failure.empty()) {
        // Until the first block has run the latency may still change; the first block is a full one.
        const int64_t total = inputFrames + (latency ? *latency : 0);
        if (latency && fed >= total)
            break;
        const uint32_t frames = latency ? static_cast<uint32_t>(std::min<int64_t>(blockSize, total - fed)) : blockSize;

        const int64_t wanted = std::min<int64_t>(frames, inputFrames - read);
        int64_t got = 0;
        while (got < wanted) {
            const int64_t n = reader.Take(wanted - got, left.data() + got, right.data() + got);
            if (n == 0)
                break;
            got += n;
        }
        if (got < wanted) {
            failure = "reading the input failed after " + std::to_string(read + got) + " frames";
            break;
        }
        read += got;
        std::fill(left.begin() + got, left.begin() + frames, 0.0f);
        std::fill(right.begin() + got, right.begin() + frames, 0.0f);
        const int32_t result = call->Run(instance, frames, channels, 2, fed);
        if (result != 0) {
            failure = "processing a block (selector 23) failed with code " + std::to_string(result);
            break;
        }
        // Fixed by the first block, whose output is the first to be dropped or kept; a later
        // change cannot move frames already written, and is told.
        if (!latency) {
            latency = CurrentLatency(host, instance, query);
        } else if (const std::optional<uint32_t> now = host.ReportedLatency(kProcessingThread);
                   now && *now != *latency && !progress.laterLatency) {
            progress.laterLatency = *now;
        }

        // Output frame k of the run belongs to input frame k - latency.
        const int64_t blockStart = fed;
        fed += frames;
        const int64_t first = std::max<int64_t>(blockStart, *latency);
        const int64_t last = std::min<int64_t>(fed, inputFrames + *latency);
        if (last > first &&
            !writer.Write(left.data() + (first - blockStart), right.data() + (first - blockStart), last - first)) {
            failure = "writing the output failed after " + std::to_string(writer.Written()) + " frames";
            break;
        }
        progress.written.store(writer.Written());
        if (inputFrames == 0)
            break;
    }
    if (failure.empty() && !writer.Finish())
        failure = "writing the output failed after " + std::to_string(writer.Written()) + " frames";
    progress.written.store(writer.Written());

    const std::lock_guard<std::mutex> guard(progress.mutex);
    progress.failure = failure;
    progress.latency = latency ? *latency : 0;
    progress.finished.store(true);
    progress.wake.notify_all();
}

bool Check(int32_t result, const char* what, std::ostream& err)
{
    if (result == 0)
        return true;
    CallFailed(what, result, err);
    return false;
}

// How many times faster than the audio plays the run was. Below a tenth of a second of audio the
// run's fixed costs (starting the processing thread, the first block's set-up, the file's header)
// outweigh the audio, and the factor (0.0 for a file of one frame) tells nothing about the speed.
std::string RealTimeFactorLine(int64_t frames, uint32_t sampleRate, double seconds)
{
    constexpr double kShortestMeasuredAudio = 0.1;
    const double audioSeconds = sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    char line[160];
    if (seconds < 1e-6 || audioSeconds < kShortestMeasuredAudio)
        std::snprintf(line, sizeof line,
                      "real-time factor: not measurable (%.3f s of audio; it takes at least %.1f s)\n", audioSeconds,
                      kShortestMeasuredAudio);
    else
        std::snprintf(line, sizeof line, "real-time factor: %.1f (%.3f s of audio in %.4f s)\n", audioSeconds / seconds,
                      audioSeconds, seconds);
    return line;
}

// A name beside the output, so that the output itself appears only when complete.
std::string PartialName(const std::string& output)
{
    return output + ".partial-" + std::to_string(getpid());
}

}  // namespace

int ProcessFile(const Host::PluginLibrary& library, const ProcessOptions& options, std::ostream& out, std::ostream& err)
{
    std::unique_ptr<SoundFile> input = OpenStereoToRead(options.input, err);
    if (!input)
        return 1;
    const SoundFile::Format format = input->GetFormat();

    std::string error;
    const std::string partial = PartialName(options.output);
    std::unique_ptr<SoundFile> output = SoundFile::OpenToWrite(partial, format, error);
    if (!output) {
        err << "pellux-host: cannot write '" << options.output << "': " << error << "\n";
        return 1;
    }
    // Whatever goes wrong from here, no half-written file stays behind.
    struct Remove {
        const std::string& path;
        bool keep = false;
        ~Remove()
        {
            if (!keep)
                std::remove(path.c_str());
        }
    } removePartial{partial};

    Host::HostSide host;
    std::optional<uint32_t> latency;
    std::optional<uint32_t> laterLatency;
    std::string failure;
    // Wall-clock time of the run: reading, every block and writing, as a user waits for it.
    std::chrono::steady_clock::time_point runStart;
    double runSeconds = 0.0;
    {
        Host::CreateSettings settings;
        settings.hostText = "pellux-host";
        settings.sampleRate = static_cast<float>(format.sampleRate);
        settings.channelConfig = HostProtocol::kChannelStereo;
        Host::PluginInstance instance(library, host, settings);
        if (!Check(instance.CreateResult(), "creating the instance (selector 1)", err))
            return 1;

        Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
        layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate),
                          static_cast<float>(format.sampleRate));
        layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig),
                            HostProtocol::kChannelStereo);
        if (!Check(instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, kUIThread, layout.Data()),
                   "setting rate and layout (selector 17)", err))
            return 1;
        Host::ArgumentBlock words(16);
        if (!Check(instance.Call(HostProtocol::Selector::Initialize, kUIThread, words.Data()),
                   "starting the instance (selector 5)", err))
            return 1;
        if (const int code = ApplyInstanceOptions(library, instance, options.instance, out, err); code != 0)
            return code;

        Progress progress;
        ProgressBar bar(err, format.frames, format.frames > kProgressSeconds * format.sampleRate);
        runStart = std::chrono::steady_clock::now();
        std::thread processing([&] { Render(*input, *output, host, instance, options.blockSize, progress); });
        // The instance's windows and timers were made on this thread, which created it; its
        // queue is pumped while it waits, as a host's UI thread runs its message loop.
        for (;;) {
            Win::PumpMessages();
            bar.Show(progress.written.load());
            std::unique_lock<std::mutex> lock(progress.mutex);
            if (progress.wake.wait_for(lock, std::chrono::milliseconds(10), [&] { return progress.finished.load(); }))
                break;
        }
        processing.join();
        runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
        Win::PumpMessages();
        if (progress.failure.empty())
            bar.Show(format.frames);
        bar.Finish();
        failure = progress.failure;
        latency = progress.latency;
        laterLatency = progress.laterLatency;

        // The state as processing left it, before the instance stops.
        if (failure.empty() && !options.instance.saveState.empty()) {
            if (const int code = SaveInstanceState(instance, options.instance.saveState, out, err); code != 0)
                return code;
        }

        Host::ArgumentBlock stopWords(16);
        const int32_t stopped = instance.Call(HostProtocol::Selector::Uninitialize, kUIThread, stopWords.Data());
        if (failure.empty() && stopped != 0)
            failure = "stopping the instance (selector 6) failed with code " + std::to_string(stopped);
    }
    if (!failure.empty()) {
        err << "pellux-host: " << failure << "\n";
        return 1;
    }
    if (!output->Close(error)) {
        err << "pellux-host: cannot write '" << options.output << "': " << error << "\n";
        return 1;
    }
    if (std::rename(partial.c_str(), options.output.c_str()) != 0) {
        err << "pellux-host: cannot write '" << options.output << "': " << std::strerror(errno) << "\n";
        return 1;
    }
    removePartial.keep = true;

    if (options.rateCheck) {
        std::unique_ptr<SoundFile> written = SoundFile::OpenToRead(options.output, error);
        if (!written) {
            err << "pellux-host: rate check: cannot read '" << options.output << "' back: " << error << "\n";
            return 1;
        }
        const SoundFile::Format back = written->GetFormat();
        if (back.sampleRate != format.sampleRate || back.frames != format.frames) {
            err << "pellux-host: rate check failed: '" << options.output << "' has " << back.frames << " frames at "
                << back.sampleRate << " Hz, the input " << format.frames << " frames at " << format.sampleRate
                << " Hz\n";
            return 1;
        }
    }

    out << "processed '" << options.input << "' into '" << options.output << "': " << format.frames
        << " frames, 2 channels at " << format.sampleRate << " Hz, in blocks of " << options.blockSize
        << " frames; latency of " << *latency << " frames compensated\n";
    if (laterLatency)
        out << "note: the latency changed to " << *laterLatency
            << " frames during processing; the output is aligned to the first report\n";
    if (options.rateCheck)
        out << "rate check: the output has the input's rate and length\n";
    out << RealTimeFactorLine(format.frames, format.sampleRate, runSeconds);
    return 0;
}

}  // namespace HostTool
