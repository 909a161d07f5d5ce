/*
 * Turns a typed parameter command into a pass over the elements of the DSP set that changes,
 * compares or lists their parameters. The line is parsed into arguments first, and a parse error
 * ends the command before any parameter is touched. Each repetition then picks a seed, has a
 * visitor walk the elements and puts the resulting table on the clipboard. Texts are rewritten by
 * each repetition while the counters keep adding up, and both feed the closing message, which is
 * posted for after the command returns.
 */
#include "console/ParamCommand.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "console/ConsoleCommand.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ScopedElementSuspend.h"
#include "ui/core/MessageBox.h"

namespace ConsoleCommand {

namespace {

constexpr const char* kSeedRequiredMessage =
    "When comparing to a seed, a random seed must be given. We have a seed need that you need to feed, agreed?";
constexpr const char* kSeedWithRepetitionsMessage =
    "When scrambling params with more than one repetition, don't provide a seed. Your seed greed cannot proceed!";
// %1 is filled with kMaxParamRepetitions when the error is built, so the text follows the bound.
constexpr const char* kTooManyRepetitionsMessage =
    "When scrambling params, ask for at most %1 repetitions. A count so vast would hold up the host too long to "
    "last!";
constexpr const char* kDetailsSentence = "Paste into Excel for details.";

// A signed decimal with blanks around it; nothing for a text without digits, which the number
// reading of String takes as 0.
std::optional<int64_t> ParseDecimal(const String& text)
{
    if (text.Trimmed().IsEmpty())
        return std::nullopt;
    return text.ToInt64();
}

// Digits alone, with an optional plus sign: a count, however large.
bool IsPositiveDigits(const String& text)
{
    const String trimmed = text.Trimmed();
    const std::string& bytes = trimmed.Bytes();
    // Skips one leading plus, and the size test then demands something after it: "+12" passes, "+"
    // alone and an empty text do not.
    const size_t first = !bytes.empty() && bytes[0] == '+' ? 1 : 0;
    return bytes.size() > first && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
}

// Tests the start of the line, not its whole first word, and takes anything unmatched as a
// snapshot, the mode that sets nothing. "default" and "comptodefault" cannot be confused, since
// only the beginning counts.
ParamCommandMode ModeOf(const String& line)
{
    if (line.StartsWith("scramble"))
        return ParamCommandMode::Scramble;
    if (line.StartsWith("default"))
        return ParamCommandMode::Default;
    if (line.StartsWith("comptodefault"))
        return ParamCommandMode::CompareToDefault;
    if (line.StartsWith("comptoseed"))
        return ParamCommandMode::CompareToSeed;
    return ParamCommandMode::Snapshot;
}

const char* TitleOf(ParamCommandMode mode)
{
    switch (mode) {
    case ParamCommandMode::Scramble:
        return "Param Scramble";
    case ParamCommandMode::Default:
        return "Param Set Defaults";
    case ParamCommandMode::CompareToDefault:
        return "Param Comp To Defaults";
    case ParamCommandMode::CompareToSeed:
        return "Param Comp To Seed";
    // Leaves the switch for the return below it, which also gives a value outside the enumerators
    // a title.
    case ParamCommandMode::Snapshot:
        break;
    }
    return "Param Snapshot";
}

String FirstMismatchSentence(const String& mismatch)
{
    // Null, the state each repetition starts from, means no mismatch was recorded, and the
    // sentence is then left out.
    return mismatch.IsNull() ? String("") : String("First mismatch: ") + mismatch + ".  ";
}

// The counters are totals over the run, the mismatches belong to the last repetition. The
// comparison sentences can mix them because only scramble reads a repetition count.
String ResultText(const ParamCommandArgs& args, const ParamRandomizationVisitor::Counters& counters,
                  const ParamRunTexts& last)
{
    switch (args.mode) {
    case ParamCommandMode::Scramble:
        // "scramble 3x nondefault" gives "Scrambled params to non-default values 3 times
        // successfully." and then the details sentence; a single repetition leaves out the count.
        return String("Scrambled params ") + (args.nonDefault ? "to non-default values " : "") +
               (args.repetitions == 1 ? String("") : String::Number(args.repetitions) + " times ") + "successfully. " +
               kDetailsSentence;
    case ParamCommandMode::Default:
        return String("Set params to default values successfully. ") + kDetailsSentence;
    case ParamCommandMode::CompareToDefault:
        return String::Number(counters.equalToDefault) + " of " + String::Number(counters.visited) +
               " params match their default values (" + String::Number(counters.singleValueRange) +
               " have a range that only allow the default value). " + FirstMismatchSentence(last.firstDefaultMismatch) +
               kDetailsSentence;
    case ParamCommandMode::CompareToSeed:
        return String::Number(counters.equalToSeedValue) + " of " + String::Number(counters.visited) +
               " params match random values for the given seed (" + String::Number(counters.singleValueRange) +
               " have a range that only allows a single value, so they'll always match). " +
               FirstMismatchSentence(last.firstSeedMismatch) + kDetailsSentence;
    case ParamCommandMode::Snapshot:
        break;
    }
    return "Paste into Excel to see a snapshot of params.";
}

}  // namespace

// Names the filter in the table's heading with the same words the parser accepts.
const char* ParamFilterName(ParamFilter filter)
{
    switch (filter) {
    case ParamFilter::Config:
        return "config";
    case ParamFilter::All:
        return "all";
    case ParamFilter::Session:
        break;
    }
    return "session";
}

// Reads the words after the command in any order; a later filter, count or seed replaces an
// earlier one, and words that fit nothing are skipped. Errors are decided only after the last
// word. "scramble config 3x" yields the config filter and three repetitions.
ParamCommandArgsResult ParseParamCommandArgs(const String& line)
{
    ParamCommandArgs args;
    bool tooMany = false;
    args.mode = ModeOf(line);
    args.apply = args.mode == ParamCommandMode::Scramble || args.mode == ParamCommandMode::Default;
    // The seed comparison accepts "nondefault" as well, so that values scrambled with that word
    // can be compared under the same option.
    const bool takesNonDefault =
        args.mode == ParamCommandMode::Scramble || args.mode == ParamCommandMode::CompareToSeed;

    std::vector<String> words;
    const String simplified = line.Simplified();
    // A blank line leaves the list empty, and the loop, which starts at 1 to pass over the command
    // word, does not run.
    if (!simplified.IsEmpty())
        simplified.Split(' ', words);
    for (size_t i = 1; i < words.size(); ++i) {
        const String word = words[i].ToLower();
        if (word == "session") {
            args.filter = ParamFilter::Session;
        } else if (word == "config") {
            args.filter = ParamFilter::Config;
        } else if (word == "all") {
            args.filter = ParamFilter::All;
        } else if (word == "nondefault" && takesNonDefault) {
            args.nonDefault = true;
        } else if (args.mode == ParamCommandMode::Scramble && word.EndsWith("x")) {
            // A count below 1 would run no repetition, or (read unsigned) billions of them; one
            // above the bound (digits beyond 64 bits too) would keep the host's UI thread busy for
            // hours or days.
            const String countText = word.Left(word.Length() - 1);
            const std::optional<int64_t> count = ParseDecimal(countText);
            if (count && *count >= 1 && *count <= static_cast<int64_t>(kMaxParamRepetitions)) {
                args.repetitions = static_cast<uint32_t>(*count);
                // A usable count makes up for an excessive one typed before it, so the last count
                // decides.
                tooMany = false;
            } else if (count ? *count > static_cast<int64_t>(kMaxParamRepetitions) : IsPositiveDigits(countText)) {
                // A parsed count is held against the bound; an unparsed one is too large only if
                // it is all digits. "0x", "-3x" and a bare "x" therefore raise no error and leave
                // the repetitions as they were.
                tooMany = true;
            }
        } else if (const std::optional<int64_t> seed = ParseDecimal(word)) {
            // Negative seeds keep their 32-bit pattern; the unsigned seeds the table shows can be
            // typed back as they stand.
            if (*seed >= std::numeric_limits<int32_t>::min() && *seed <= std::numeric_limits<uint32_t>::max()) {
                // -1 becomes 4294967295, the same seed as typing that number; 4294967296 lies
                // outside the range and counts as no seed.
                args.seed = static_cast<uint32_t>(*seed);
                args.hasSeed = true;
            }
        }
    }

    using Error = Util::ErrorVariant<ParseCommandParamArgsError>;
    if (args.mode == ParamCommandMode::CompareToSeed && !args.hasSeed)
        return Error(ParseCommandParamArgsError(ParseCommandParamArgsError::kSeedRequired, kSeedRequiredMessage));
    if (tooMany)
        return Error(ParseCommandParamArgsError(ParseCommandParamArgsError::kTooManyRepetitions,
                                                String(kTooManyRepetitionsMessage).Arg(kMaxParamRepetitions)));
    // A given seed is used for every repetition, so repeating it would only draw the same random
    // sequence again.
    if (args.repetitions >= 2 && args.hasSeed)
        return Error(
            ParseCommandParamArgsError(ParseCommandParamArgsError::kSeedWithRepetitions, kSeedWithRepetitionsMessage));
    return args;
}

// Starts the table and both mismatches afresh but adds to the caller's counters. Without a set the
// table is just its heading.
void RunParamRepetition(DSP::DSPSetBase* set, const ParamCommandArgs& args, uint32_t seed, ParamRunTexts& texts,
                        ParamRandomizationVisitor::Counters& counters)
{
    // Tabs split the columns when pasted into a spreadsheet. The visitor receives this same
    // string, so its rows have to keep this column order.
    texts.table = String("Param snapshot\tFilter = ") + ParamFilterName(args.filter) +
                  "\tRandom seed = " + String::Number(seed) +
                  "\nElement Name\tParam Type\tParam Name\tSerialization Type\tMin Value\tMax Value\tDefault "
                  "Value\tOriginal Value\tNew Value\tChange?\tEqual Default?\tSeed Value\tMatch Seed?\n";
    texts.firstDefaultMismatch = String();
    texts.firstSeedMismatch = String();
    if (set == nullptr)
        return;

    ParamRandomizationVisitor::Options options;
    options.nonDefault = args.nonDefault;
    options.apply = args.apply;
    // ParamFilter::All leaves both filter flags false.
    options.filterIsConfig = args.filter == ParamFilter::Config;
    options.filterIsSession = args.filter == ParamFilter::Session;
    options.modeIsScramble = args.mode == ParamCommandMode::Scramble;
    // One generator serves all elements, so the random sequence runs on from one to the next.
    // Creating it inside the loop would restart every element at the same values, and seeds
    // already noted would stand for different results.
    const auto generator = std::make_shared<ParamRandomizationVisitor::RandGeneratorDelegate>(seed);
    for (const auto& [key, element] : set->GetElements()) {
        if (!element)
            continue;
        // Lives until the end of the loop body, so it covers the whole visit of this element and
        // is released before the next one.
        const DSP::ScopedElementSuspend suspended(*element);
        ParamRandomizationVisitor visitor(generator, texts.table, texts.firstDefaultMismatch, texts.firstSeedMismatch,
                                          counters, element->GetName(), options);
        element->VisitParams(visitor);
    }
}

void Manager::CommandParameters(const String& line)
{
    const ParamCommandArgsResult parsed = ParseParamCommandArgs(line);
    if (!parsed) {
        // This box is shown at once and the clipboard stays as it was, unlike the result, which is
        // deferred.
        ShowMessage("Error", parsed.Error().Description(), UI::kIconNone);
        return;
    }
    const ParamCommandArgs& args = parsed.Value();
    DSP::DSPSetBase* const set = GetDSPSet();
    const Win::HWND owner = GetOwnerWindow();

    // Declared outside the loop so that the counts sum over the repetitions.
    ParamRandomizationVisitor::Counters counters;
    ParamRunTexts texts;
    for (uint32_t repetition = 1; repetition <= args.repetitions; ++repetition) {
        // Without a typed seed the clock in seconds serves; the table's heading shows it, so it
        // can be typed back for comptoseed.
        const uint32_t seed = args.hasSeed ? args.seed : static_cast<uint32_t>(std::time(nullptr));
        const String running = String(
                                   "Running repetition %1 of %2 with random seed %3 (mode = %4, set = %5, set "
                                   "non-default = %6, filter = %7)")
                                   .Arg(repetition)
                                   .Arg(args.repetitions)
                                   .Arg(seed)
                                   .Arg(static_cast<int32_t>(args.mode))
                                   .Arg(args.apply ? "1" : "0")
                                   .Arg(args.nonDefault ? "1" : "0")
                                   .Arg(static_cast<int32_t>(args.filter));
        // Has to come before the run: while the repetition works, or if it never finishes, the
        // clipboard tells which one it was and with which seed.
        Util::SetClipboard(owner, std::nullopt, {}, running);
        RunParamRepetition(set, args, seed, texts, counters);
        // Told once per repetition, and only in the modes that set values; comparisons and
        // snapshots leave the delegate alone.
        if (args.apply)
            delegate_->OnParametersChanged();
        // Replaces the progress text, so after the loop the clipboard holds the last repetition's
        // table, the one the result message asks the user to paste.
        Util::SetClipboard(owner, std::nullopt, {}, texts.table);
    }
    PostResultMessage(TitleOf(args.mode), ResultText(args, counters, texts));
}

}  // namespace ConsoleCommand
