// qx_fft_wisdom OUT.cpp: plans every real set-up of the vector-math stand-in, orders 0 to
// kRealPlanMaxOrder, with the set-ups' own flags, and writes the planner's answers with the
// processor's features as a source file. The set-ups load them before their first plan, so that
// planning a size at start-up is a look-up instead of a search, with the plans the search finds.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/vmath/PlanWisdom.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx_fft_wisdom OUT.cpp\n");
        return 2;
    }
    for (int order = 0; order <= VMath::kRealPlanMaxOrder; ++order) {
        const int length = 1 << order;
        float* real = fftwf_alloc_real(static_cast<size_t>(length));
        fftwf_complex* packed = fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1));
        if (real == nullptr || packed == nullptr) {
            std::fprintf(stderr, "qx_fft_wisdom: no memory for order %d\n", order);
            return 1;
        }
        const VMath::RealPlans plans = VMath::PlanReal(length, real, packed);
        for (fftwf_plan plan :
             {plans.forwardAligned, plans.forwardUnaligned, plans.inverseAligned, plans.inverseUnaligned}) {
            if (plan == nullptr) {
                std::fprintf(stderr, "qx_fft_wisdom: order %d could not be planned\n", order);
                return 1;
            }
            fftwf_destroy_plan(plan);
        }
        fftwf_free(packed);
        fftwf_free(real);
    }
    char* wisdom = fftwf_export_wisdom_to_string();
    if (wisdom == nullptr) {
        std::fprintf(stderr, "qx_fft_wisdom: the planner gave no wisdom\n");
        return 1;
    }
    const std::string text(wisdom);
    std::free(wisdom);
    if (text.find(")wisdom\"") != std::string::npos) {
        std::fprintf(stderr, "qx_fft_wisdom: the wisdom holds the literal's delimiter\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "qx_fft_wisdom: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by qx_fft_wisdom at build time.\n"
                 "#include \"platform/vmath/PlanWisdom.h\"\n\n"
                 "namespace VMath {\n\n"
                 "const char* BuiltRealPlanWisdom()\n{\n    return R\"wisdom(%s)wisdom\";\n}\n\n"
                 "const char* BuiltRealPlanProcessor()\n{\n    return \"%s\";\n}\n\n"
                 "}  // namespace VMath\n",
                 text.c_str(), VMath::PlannerProcessorFeatures().c_str());
    const bool written = std::fclose(out) == 0;
    return written ? 0 : 1;
}
