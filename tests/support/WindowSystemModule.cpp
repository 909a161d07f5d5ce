// A small library that carries the window system and the timers, for the tests of the handshake
// with the program that loads it: it answers which objects it took.
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

extern "C" __attribute__((visibility("default"))) void* QxModuleWindowSystem()
{
    return &Win::ProcessWindows();
}

extern "C" __attribute__((visibility("default"))) void* QxModuleTimers()
{
    return &Win::ProcessTimers();
}
