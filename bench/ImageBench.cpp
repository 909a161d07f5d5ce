#include <benchmark/benchmark.h>

#include <cstdlib>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/PngDecoder.h"

// What the decoded-image cache saves: a LoadImageBits hit beside the fresh decode of the same
// archive member that a miss costs, for the two kinds of the archive's images.

namespace {

const char* const kMembers[] = {"UI/png/Assistant/Assistant@2x.png", "UI/png/Alert.png"};

Util::ResourceArchive::Member OpenMember(int index)
{
    Util::ResourceArchive& archive = Util::ResourceArchive::Instance();
    if (!archive.Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName))
        std::abort();
    const Util::ResourceArchive::Member member = archive.Find(kMembers[index]);
    if (member.data == nullptr)
        std::abort();
    return member;
}

void BM_LoadImageBitsHit(benchmark::State& state)
{
    OpenMember(static_cast<int>(state.range(0)));
    const String name = kMembers[state.range(0)];
    const std::shared_ptr<UI::DIBits> first = UI::LoadImageBits(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::LoadImageBits(name));
    state.SetLabel(name.CString());
}
BENCHMARK(BM_LoadImageBitsHit)->Arg(0)->Arg(1);

// The reference: what every request would cost without the cache.
void BM_FreshDecode(benchmark::State& state)
{
    const Util::ResourceArchive::Member member = OpenMember(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::DecodePng(member.size, member.data, 0.0f));
    state.SetLabel(kMembers[state.range(0)]);
}
BENCHMARK(BM_FreshDecode)->Arg(0)->Arg(1);

}  // namespace
