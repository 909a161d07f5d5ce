/*
 * Times the dynamics curve at two levels: the bare arithmetic and the window that draws it. The
 * arithmetic pair feeds one set of inputs and one Settings to the library function and to a
 * hand-written loop, so their item rates compare directly. The window pair builds a CurveFixture,
 * whose curve finds its parameters by key path, and paints it off screen with or without a
 * geometry update before each paint. Setup stays outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/EditorBenchSupport.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/imager/DynamicsTransferCurve.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/modules/DynamicsCurve.h"

// The dynamics transfer curve over the 213 inputs of a 209-pixel curve at its widest zoom, beside
// the reference: a plain scalar loop of the same formulas in double precision. And one 209 x 209
// curve laid out again and painted, as after every parameter change.

namespace {

// Shared by the input spacing, the curve's bounds and the paint surface, so the arithmetic and the
// painting describe one curve size.
constexpr int kWidth = 209;

std::vector<float> Inputs()
{
    std::vector<float> inputs(kWidth + 4);
    // Index 2 gives -128 and index 210 gives 0, in steps of 128/208, about 0.615. The two extra
    // points at each end run from about -129.23 to 1.23.
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = (static_cast<float>(i) - 2.0f) / (kWidth - 1) * 128.0f - 128.0f;
    return inputs;
}

// The gain, compressor and limiter values equal those in CurveFixture; keep them in step so both
// levels measure the same curve.
struct Settings {
    float G = 2.0f, Te = -130.0f, Re = 1.0f, We = 0.0f, Tc = -30.0f, Rc = 4.0f, Wc = 6.0f, Tl = -6.0f, Rl = 10.0f,
          Wl = 2.0f, F = -96.0f;
};

void BM_DynamicsTransferCurve(benchmark::State& state)
{
    const std::vector<float> inputs = Inputs();
    std::vector<float> outputs(inputs.size());
    const Settings s;
    for (auto _ : state) {
        DSP::ComputeDynamicsTransferCurve(inputs, outputs, s.G, s.Te, s.Re, s.We, s.Tc, s.Rc, s.Wc, s.Tl, s.Rl, s.Wl,
                                          s.F);
        // Exposing the buffer and then clobbering memory keeps the compiler from dropping the
        // writes to outputs, which nothing else reads.
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_DynamicsTransferCurve);

double Knee(double start, double d, double slope, double knee)
{
    return start + d * (1 + slope) / 2 +
           std::sin(std::numbers::pi * d / (2 * knee)) * knee * (1 - slope) / std::numbers::pi;
}

// The reference: the same three stages and output rule, written straight out in double.
void BM_PlainDoubleLoop(benchmark::State& state)
{
    const std::vector<float> inputs = Inputs();
    std::vector<float> outputs(inputs.size());
    const Settings s;
    for (auto _ : state) {
        const double E = 1 / std::max(1.0, double{s.Rc});
        // The stages' slopes add up, so S makes up for the compressor: 0.25 + 0.85 + 1 - 2 = 0.1,
        // which is 1 / Rl above both thresholds.
        const double S = 1 / double{s.Rl} + (1 - E);
        // For Rc below 1 this offsets the compressor's own slope under its threshold, leaving Re
        // as the total.
        const double J = 1 - std::min(1.0, double{s.Rc}) + s.Re;
        // The input where the line of slope Re through Te comes down to F. Here F lies above Te,
        // so L is Te, -130, and no input takes the branch below.
        const double L = s.Te - (s.Te - std::min(s.F, s.Te)) / double{s.Re};
        for (size_t i = 0; i < inputs.size(); ++i) {
            const double x = inputs[i];
            if (x < L) {
                outputs[i] = static_cast<float>(x + s.G + (s.Te - L) * (1 - s.Re));
                continue;
            }
            // With We at 0 the two tests leave no x for Knee, which would divide by zero.
            double e = x;
            if (x <= s.Te - s.We)
                e = s.Te + (x - s.Te) * J;
            else if (x < s.Te + s.We)
                e = Knee(s.Te + s.We, x - (s.Te + s.We), J, s.We);
            // Tests the first stage's change plus G alone, before the other two stages are worked
            // out.
            if (e + s.G - x < -100) {
                outputs[i] = -400.0f;
                continue;
            }
            double c;
            if (s.Rc >= 1) {
                c = x <= s.Tc - s.Wc   ? x
                    : x >= s.Tc + s.Wc ? s.Tc + (x - s.Tc) * E
                                       : Knee(s.Tc - s.Wc, x - (s.Tc - s.Wc), E, s.Wc);
            } else {
                // Below a ratio of 1 the bend is under the threshold, so Knee starts at the upper
                // edge and d is negative.
                c = x <= s.Tc - s.Wc   ? s.Tc + (x - s.Tc) * s.Rc
                    : x >= s.Tc + s.Wc ? x
                                       : Knee(s.Tc + s.Wc, x - (s.Tc + s.Wc), s.Rc, s.Wc);
            }
            const double m = x <= s.Tl - s.Wl   ? x
                             : x >= s.Tl + s.Wl ? s.Tl + (x - s.Tl) * S
                                                : Knee(s.Tl - s.Wl, x - (s.Tl - s.Wl), S, s.Wl);
            // Sums each stage's offset from x. For x = 0: -22.5 - 0.9 + 0 - 0 + 2 = -21.4.
            outputs[i] = static_cast<float>(c + m + e - 2 * x + s.G);
        }
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_PlainDoubleLoop);

// Members are destroyed in reverse order, so the parameters and both maps outlive the panel
// declared after them.
struct CurveFixture {
    BenchSupport::HeadlessEditor editor;
    Controller::EnumParamMemory mode{0u, {"Compress", "Limit"}};
    Controller::FloatParamMemory gain{2.0f, {-30.0f, 30.0f}};
    Controller::FloatParamMemory compRatio{4.0f, {0.25f, 30.0f}};
    Controller::FloatParamMemory compThreshold{-30.0f, {-128.0f, 0.0f}};
    Controller::FloatParamMemory compKnee{6.0f, {0.0f, 20.0f}};
    Controller::FloatParamMemory limRatio{10.0f, {0.4f, 30.0f}};
    Controller::FloatParamMemory limThreshold{-6.0f, {-128.0f, 0.0f}};
    Controller::FloatParamMemory limKnee{2.0f, {0.0f, 20.0f}};
    Controller::KeyValueCodingMap band;
    Controller::KeyValueCodingMap root;
    UI::Window panel{&editor.frame, nullptr, "Panel"};
    UI::DynamicsCurve* curve = nullptr;
    UI::OffscreenMemoryDrawContext dc{"Dynamics Curve"};

    CurveFixture()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        const std::pair<const char*, Controller::KVCObject*> params[] = {
            {"Mode", &mode},
            {"Gain", &gain},
            {"Comp Ratio", &compRatio},
            {"Comp Threshold", &compThreshold},
            {"Comp Knee", &compKnee},
            {"Lim Ratio", &limRatio},
            {"Lim Threshold", &limThreshold},
            {"Lim Knee", &limKnee},
        };
        for (const auto& [name, param] : params)
            band.SetValueForKey(name, boost::any(param));
        // The cast fixes the type stored in the any, since any_cast matches the exact type and not
        // a base class.
        root.SetValueForKey("band", boost::any(static_cast<Controller::KeyValueCoding*>(&band)));
        editor.canvas.SetKeyValueRoot(&root);
        panel.SetBounds(0, 0, 300, 300);
        curve = new UI::DynamicsCurve(&editor.frame, &panel, "Dynamics Curve");
        curve->SetBounds(20, 20, kWidth, kWidth);
        curve->OnLayoutLoaded();
        // Each property holds a path from the root map, such as "band.Gain" for "Gain Controller",
        // so the keys here must match those put in band.
        for (const auto& [name, param] : params)
            curve->SetStringProperty(String(name) + " Controller", String("band.") + name);
        dc.Resize(UI::Size(kWidth, kWidth), 1.0f);
    }
};

void BM_DynamicsCurveUpdateGeometryAndPaint(benchmark::State& state)
{
    CurveFixture fixture;
    for (auto _ : state) {
        fixture.curve->UpdateGeometry();
        fixture.curve->Paint(fixture.dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DynamicsCurveUpdateGeometryAndPaint);

// A repaint of an unchanged curve: the painter's cache renders the held coverage.
void BM_DynamicsCurveRepaint(benchmark::State& state)
{
    CurveFixture fixture;
    for (auto _ : state) {
        fixture.curve->Paint(fixture.dc);
        benchmark::ClobberMemory();
    }
    // Read after the loop, when iterations() is final. The fixture is new for each run, so hits
    // from earlier runs don't count.
    state.counters["cache hits per paint"] =
        static_cast<double>(fixture.curve->GetCurvePainter().GetCacheHits()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DynamicsCurveRepaint);

}  // namespace
