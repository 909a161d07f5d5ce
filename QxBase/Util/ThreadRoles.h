#pragma once

#include <cstdint>

// The host's two threads under the three numberings the code meets them in: the host protocol's
// thread indices, the sides of an element parameter, and the executor channels of the operation
// chains. Indices and sides agree (0 is the processing thread); the channels run the other way
// round (0 is the UI thread, where a chain starts). The numbers are part of the protocol's bytes,
// of the parameter sides' contract and of the chains' drain order: they never change. Code names
// them through this header and converts with the functions below, never with a bare 0 or 1.
// In thread tags, "[any-thread, the index's]" is the thread a thread index names, and
// "[any-thread, the side's]" the thread of a parameter side: the UI side on the ui-thread, the DSP
// side on the processing-thread.
namespace Util {

// The third argument of every protocol call, in both directions.
using HostThreadIndex = uint32_t;
inline constexpr HostThreadIndex kProcessingThread = 0;
inline constexpr HostThreadIndex kUIThread = 1;
// Indices from here on name no thread; the selectors that check the index refuse them.
inline constexpr HostThreadIndex kHostThreadCount = 2;

// Which copy of an element parameter an operation reads or writes: the DSP side is the element's
// own member that its processing reads; the UI side the copy that controls, the host and saved
// state see.
using ParamSide = unsigned int;
inline constexpr ParamSide kDSPSide = 0;
inline constexpr ParamSide kUISide = 1;

// A thread role of the operation chains' executor map.
using ExecutorChannel = int32_t;
// The host's UI thread: the plug-in instance is created on it and its periodic timer runs there.
inline constexpr ExecutorChannel kUIChannel = 0;
// The host's real-time processing thread.
inline constexpr ExecutorChannel kProcessingChannel = 1;

// Every index other than kUIThread counts as the processing thread, as the selectors that accept
// any index treat it.
constexpr ParamSide SideOfThread(HostThreadIndex thread)
{
    return thread == kUIThread ? kUISide : kDSPSide;
}

// Every side other than kUISide counts as the DSP side.
constexpr HostThreadIndex ThreadOfSide(ParamSide side)
{
    return side == kUISide ? kUIThread : kProcessingThread;
}

// Every index other than kUIThread counts as the processing thread.
constexpr ExecutorChannel ChannelOfThread(HostThreadIndex thread)
{
    return thread == kUIThread ? kUIChannel : kProcessingChannel;
}

// Every channel other than kUIChannel counts as the processing thread.
constexpr HostThreadIndex ThreadOfChannel(ExecutorChannel channel)
{
    return channel == kUIChannel ? kUIThread : kProcessingThread;
}

constexpr ExecutorChannel ChannelOfSide(ParamSide side)
{
    return ChannelOfThread(ThreadOfSide(side));
}

constexpr ParamSide SideOfChannel(ExecutorChannel channel)
{
    return SideOfThread(ThreadOfChannel(channel));
}

static_assert(SideOfThread(kProcessingThread) == kDSPSide && SideOfThread(kUIThread) == kUISide);
static_assert(ChannelOfThread(kProcessingThread) == kProcessingChannel && ChannelOfThread(kUIThread) == kUIChannel);
static_assert(ThreadOfChannel(ChannelOfThread(kUIThread)) == kUIThread);
static_assert(ThreadOfSide(SideOfThread(kProcessingThread)) == kProcessingThread);

}  // namespace Util
