#pragma once

#include <cstdint>

#include "QxBase/Util/Value.h"

namespace DSP {
namespace Meter {

class MeterDSPHolder;

// The base of every meter result: a pooled object that a meter fills on the processing thread and
// its subscribers read on the UI thread (MeterResultDelegate.h). Results are reused, never copied,
// so a result type sizes whatever payload it has in its constructor or the stream's set-up
// function, never while it is filled.
class ResultBase {
public:
    ResultBase() = default;
    ResultBase(const ResultBase&) = default;
    ResultBase& operator=(const ResultBase&) = default;

    // [ui-thread] Bytes the result takes, roughly; the stream's pool is sized from it.
    virtual uint32_t GetSize() const = 0;
    virtual ~ResultBase();
    // [ui-thread] The payload; an empty dictionary here.
    virtual Util::Value GetValue() const;
    // [ui-thread] "Time" (the low 32 bits of the time, only once it is set) and "Value".
    virtual Util::Dictionary ToDictionary() const;

    // A sample position: the element host's, plus the offsets SubmitResult adds.
    uint64_t time = 0;
    bool timeSet = false;
    uint32_t channel = 0;
    bool channelSet = false;
    // The holder of the stream whose pool the result belongs to; not owned.
    MeterDSPHolder* source = nullptr;
};

}  // namespace Meter
}  // namespace DSP
