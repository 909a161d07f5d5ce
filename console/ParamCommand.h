#pragma once

#include <cstdint>

#include "QxBase/Util/Error.h"
#include "QxBase/Util/Result.h"
#include "QxBase/Util/String.h"
#include "console/ParamRandomizationVisitor.h"

namespace DSP {
class DSPSetBase;
}

namespace ConsoleCommand {

// What the five parameter commands do; the number is the one their running line shows.
enum class ParamCommandMode : int32_t {
    Scramble = 0,
    Default = 1,
    CompareToDefault = 2,
    CompareToSeed = 3,
    Snapshot = 4,
};

// Which storage kinds of parameters a command visits.
enum class ParamFilter : int32_t {
    Session = 0,
    Config = 1,
    All = 2,
};

struct ParamCommandArgs {
    ParamCommandMode mode = ParamCommandMode::Snapshot;
    ParamFilter filter = ParamFilter::Session;
    // The parameters are set (scramble and default).
    bool apply = false;
    // Draws that land on a parameter's default are moved off it.
    bool nonDefault = false;
    uint32_t repetitions = 1;
    uint32_t seed = 0;
    bool hasSeed = false;
};

// The most repetitions one scramble runs: each takes about a millisecond on the host's UI thread,
// so that a run ends within a few seconds even on a slow machine.
constexpr uint32_t kMaxParamRepetitions = 1000;

// A parameter command line that asks for something the commands cannot do.
class ParseCommandParamArgsError : public Util::BasicError<ParseCommandParamArgsError> {
public:
    static constexpr const char* kDomain = "ConsoleCommand::ParseCommandParamArgsError";
    enum Code : int32_t {
        kSeedRequired = 1,
        kSeedWithRepetitions = 2,
        kTooManyRepetitions = 3,
    };

    ParseCommandParamArgsError(int32_t code, const String& message) : BasicError(kDomain, code, message) {}
};

using ParamCommandArgsResult = Util::Result<ParamCommandArgs, Util::ErrorVariant<ParseCommandParamArgsError>>;

// [any-thread] Reads a whole parameter command line: the command word picks the mode, the other
// words (in any case, later ones winning) the filter, the non-default switch, a repetition count
// ("3x", scramble only; a count below 1 is ignored, one above kMaxParamRepetitions is an error)
// and the seed (a decimal, a negative one kept
// as its 32-bit pattern). Words that are none of these are ignored.
ParamCommandArgsResult ParseParamCommandArgs(const String& line);

// The words of the table's first line and of the running line.
const char* ParamFilterName(ParamFilter filter);

// What one repetition writes: its table, and the first parameter that did not match its default
// and its seed value (null when all did).
struct ParamRunTexts {
    String table;
    String firstDefaultMismatch;
    String firstSeedMismatch;
};

// [ui-thread] One repetition over every element of the set in name order, each suspended while
// its parameters are visited; the table starts anew, the counters go on counting. A null set
// visits nothing.
void RunParamRepetition(DSP::DSPSetBase* set, const ParamCommandArgs& args, uint32_t seed, ParamRunTexts& texts,
                        ParamRandomizationVisitor::Counters& counters);

}  // namespace ConsoleCommand
