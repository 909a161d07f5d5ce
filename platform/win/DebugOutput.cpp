#include "platform/win/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace Win {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugOutputSink& Sink()
{
    static DebugOutputSink sink;
    return sink;
}

}  // namespace

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    const std::lock_guard<std::mutex> lock(SinkMutex());
    return std::exchange(Sink(), std::move(sink));
}

void OutputDebugStringA(const char* text)
{
    const std::string line = text != nullptr ? text : "";
    DebugOutputSink sink;
    {
        const std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    // Called outside the lock, so that a sink may write debug output of its own.
    if (sink) {
        sink(line);
        return;
    }
    const bool ended = !line.empty() && line.back() == '\n';
    std::fprintf(stderr, "%s%s", line.c_str(), ended ? "" : "\n");
}

}  // namespace Win
