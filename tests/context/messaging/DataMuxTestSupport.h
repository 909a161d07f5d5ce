#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/Plexhub.h"
#include "platform/win/Window.h"

namespace TestSupport {

// The shared-data library of this build, loaded once for the program. Every program that includes
// this meets its own peers only: DataMuxTestSupport.cpp points the library's folder at a scratch
// folder of the program before any test runs (the helper process inherits it).
inline std::shared_ptr<const Plexhub::Library> BuiltDataMux()
{
    static const auto library = std::make_shared<const Plexhub::Library>(String(QX_DATAMUX_LIBRARY));
    return library;
}

inline std::shared_ptr<Plexhub::Registry> BuiltRegistry()
{
    return std::make_shared<Plexhub::Registry>(IPC::MessageClient_Plexhub::kRegistryName,
                                               IPC::MessageClient_Plexhub::kRegistryKind, BuiltDataMux());
}

// Pumps the calling thread's messages until the condition holds; false after the time-out.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Win::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
