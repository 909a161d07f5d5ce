#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "QxBase/Util/String.h"
#include "dsp/framework/ElementParamVisitor.h"

// The developer console's walk over an element's parameters: each visited parameter gets one line
// of a tab-separated table (for pasting into a spreadsheet) and draws one reproducible random
// value; depending on the options the parameter is then set to that value or to its default, or
// only compared. UI thread only; values are read and written on the UI side.
class ParamRandomizationVisitor : public DSP::Element::ParamVisitor {
public:
    // The draws of one run: the same seed always gives the same sequence.
    class RandGeneratorDelegate {
    public:
        explicit RandGeneratorDelegate(uint32_t seed) : seed_(seed), generator_(seed) {}
        virtual ~RandGeneratorDelegate() = default;

        // Uniform in [0, 1).
        virtual float NextValue();
        virtual uint32_t GetSeed() const { return seed_; }

    private:
        uint32_t seed_;
        std::mt19937 generator_;
    };

    // Kept by the command over all elements and repetitions.
    struct Counters {
        uint32_t visited = 0;
        // Parameters whose range holds no more than one value.
        uint32_t singleValueRange = 0;
        uint32_t equalToDefault = 0;
        uint32_t equalToSeedValue = 0;
    };

    struct Options {
        // Draws that land on the default are moved off it.
        bool nonDefault = false;
        // Parameters are set: to the drawn value when scrambling, otherwise to their defaults.
        bool apply = false;
        // Which storage kinds are visited: session visits kind 0, config kind 1, neither both.
        bool filterIsConfig = false;
        bool filterIsSession = true;
        bool modeIsScramble = false;
    };

    // The table, the mismatch texts and the counters are the command's and are added to; a
    // mismatch text is written only while it is null. The generator may be null (every draw 0).
    ParamRandomizationVisitor(std::shared_ptr<RandGeneratorDelegate> generator, String& table,
                              String& firstDefaultMismatch, String& firstSeedMismatch, Counters& counters,
                              const String& elementName, const Options& options)
        : generator_(std::move(generator)), table_(table), firstDefaultMismatch_(firstDefaultMismatch),
          firstSeedMismatch_(firstSeedMismatch), counters_(counters), elementName_(elementName), options_(options)
    {
    }

    void VisitFloat(const String& name, DSP::ElementParam<float>& param) override;
    void VisitBool(const String& name, DSP::ElementParam<bool>& param) override;
    void VisitEnum(const String& name, DSP::ElementParamEnum& param) override;

private:
    template <typename T, typename Handle>
    void Visit(const char* typeName, const String& name, Handle& param);
    // False for a storage kind that the filter leaves out (kind 2 always).
    bool Passes(int kind) const;
    float Draw();

    std::shared_ptr<RandGeneratorDelegate> generator_;
    String& table_;
    String& firstDefaultMismatch_;
    String& firstSeedMismatch_;
    Counters& counters_;
    String elementName_;
    Options options_;
};
