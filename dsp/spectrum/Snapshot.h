#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
namespace Meter {
namespace Snapshot {

// Stored spectrum curves that the spectrum display draws over the live spectrum: eight
// snapshots, two reference guides, their visibility switches and the curve-matching settings.
// The element does no audio work. The snapshots are saved as the element's extra bytes, one
// compressed document per curve; the guides are fixed.
//
// Extra bytes: for each snapshot index 0..7 that is not excluded, in increasing order, a u32
// little-endian blob length B and the B bytes of the blob. A blob is a u32 text length L and a
// zlib stream of the curve's typed JSON text, zero-padded to B = 4 + L + L / 16384 + L / 4096 + 11
// bytes whatever the stream's own length, so that a blob's size follows from its text alone.
class Snapshot : public ElementDispatcher {
public:
    struct Curve {
        String m_name;
        // Points of the curve: Hz and dB.
        std::vector<float> m_freqs = {20.0f, 20000.0f};
        std::vector<float> m_amps = {-200.0f, -200.0f};
        bool m_visible = false;
        bool m_enabled = false;
        uint32_t m_color = 0;
        uint32_t m_opacity = 191;

        bool operator==(const Curve&) const = default;
    };

    static constexpr int32_t kSnapshotCount = 8;
    static constexpr int32_t kGuideCount = 2;

    // [ui-thread] `spectrum` is the set's analyser (may be empty); it is only held.
    Snapshot(ElementHost* host, float sampleRate, ChannelConfig config, std::shared_ptr<ElementDispatcher> spectrum);
    ~Snapshot() override;

    // [any-thread] The blob of one curve; empty when the curve could not be compressed.
    static std::vector<uint8_t> WriteCurveBlob(const Curve& curve);
    // [any-thread] The curve of a blob. A blob too short for its length field, a text length
    // that the blob's size cannot hold, or a stream that does not inflate to exactly that length
    // gives the default curve; a text that is no typed JSON dictionary, or keys that are missing
    // or of another type, give each key's fallback (a null name, false, 0, no points).
    static Curve ReadCurveBlob(std::span<const uint8_t> blob);

    // [ui-thread] The snapshot is neither saved nor loaded from now on; an index already
    // excluded is not added twice.
    void ExcludeSnapshot(int32_t index);
    const std::vector<int32_t>& GetExcluded() const { return m_excluded; }

    const Curve& GetSnapshot(int32_t index) const { return m_snapshots.at(static_cast<size_t>(index)); }
    const Curve& GetGuide(int32_t index) const { return m_guides.at(static_cast<size_t>(index)); }
    const std::shared_ptr<ElementDispatcher>& GetSpectrum() const { return m_spectrum; }
    // Emitted after the curves were loaded from a state, on the thread that restores it.
    Signal<>& GetChangedSignal() { return m_changed; }
    // Emitted on the saving thread with the index of a snapshot whose curve could not be
    // compressed; its entry is saved with length 0, so that it loads as the default curve and the
    // later snapshots keep their places.
    Signal<int32_t>& GetCurveNotSavedSignal() { return m_curveNotSaved; }

    // ---- extra bytes (the element framework's state saving and restoring) ----
    bool HasExtraBytes() override { return true; }
    unsigned GetExtraBytesSize() override;
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override;
    unsigned GetDefaultExtraBytesSize() override;
    void WriteExtraBytes(std::span<uint8_t> buffer) override;
    // Entries that end early leave the snapshots after them unchanged.
    void ReadExtraBytes(std::span<const uint8_t> buffer) override;

protected:
    // The blob of a snapshot as saved; WriteCurveBlob unless a test needs a failing one.
    virtual std::vector<uint8_t> MakeBlob(const Curve& curve) const { return WriteCurveBlob(curve); }

private:
    bool IsSaved(int32_t index) const;
    static Curve DefaultSnapshot(int32_t index);
    // Writes the saved entries of `curves` while they fit; `report` tells which failed.
    void WriteEntries(std::span<uint8_t> buffer, const std::array<Curve, kSnapshotCount>& curves, bool report);
    unsigned EntriesSize(const std::array<Curve, kSnapshotCount>& curves) const;

    Signal<> m_changed;
    std::shared_ptr<ElementDispatcher> m_spectrum;
    float m_matchingAmount = 10.0f;
    float m_smoothingAmount = 0.5f;
    uint32_t m_snapshotSource = 0;
    uint32_t m_snapshotTarget = 0;
    std::array<Curve, kSnapshotCount> m_snapshots;
    std::array<Curve, kGuideCount> m_guides;
    Signal<> m_loaded;
    Trackable m_loadedTracker;
    std::vector<int32_t> m_excluded;
    Signal<int32_t> m_curveNotSaved;
};

}  // namespace Snapshot
}  // namespace Meter
}  // namespace DSP
