#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/chain/ChainRecord.h"
#include "dsp/chain/ElementChainManager.h"

namespace DSP {

// The product's chain manager. Its chain-order record carries, per module, the module's label
// beside its name, and a restored record's labels are remembered by module name. Little-endian,
// no header, one entry per node of the UI chain in processing order:
//   u8 has label (1 when the module carries a label), u32 name length, the name's bytes, and only
//   when it has a label: u32 label length, the label's bytes.
// An empty chain is written as the single byte 0xDB, which reads back as no entry (an empty chain),
// so that a chain saved empty is restored empty while a record with no bytes at all (nothing saved)
// leaves the current order alone. Records of the base layout (parameter version 0) are converted
// when loaded.
class PelluxElementChainManager : public ElementChainManager {
public:
    // The set's element of that name, or none.
    using ElementFinder = std::function<std::shared_ptr<Element>(const String&)>;
    // The element's label when it is a module that carries one; none for every other element.
    using LabelReader = std::function<std::optional<String>(Element&)>;

    // [ui-thread] A restored record that names one of the family's modules this product does not
    // carry (IsSpecialChainModuleName) drops it unless excluded modules are accepted.
    PelluxElementChainManager(ElementHost* host, float sampleRate, ChannelConfig config, Settings settings,
                              ElementFinder finder, LabelReader labelReader);
    ~PelluxElementChainManager() override;

    // The preparation made at construction stays.
    bool AcceptsSetup(float, ChannelConfig) override { return false; }
    int GetParamVersion() override { return 1; }
    // [ui-thread] Converts the extra bytes of a version-0 record, when they are whole base-layout
    // entries and nothing else, into this layout; any other record is left as it is.
    void UpgradeParams(ElementParamData& record) override;
    unsigned GetExtraBytesSize() override;
    // Writes nothing into a span of another size than GetDefaultExtraBytesSize.
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override;
    unsigned GetDefaultExtraBytesSize() override;
    // Writes nothing into a span of another size than GetExtraBytesSize.
    void WriteExtraBytes(std::span<uint8_t> buffer) override;
    // [ui-thread] Applies a stored record, read up to its last whole entry; no bytes at all keep
    // the current order.
    void ReadExtraBytes(std::span<const uint8_t> buffer) override;
    // [any-thread] Never reads past the end of `bytes`.
    std::vector<String> ParseChainOrder(std::span<const uint8_t> bytes) const override;

    // The labels of restored records by module name.
    const std::map<String, String>& GetLabels() const { return labels_; }
    void SetAcceptExcludedModules(bool accept) { acceptExcluded_ = accept; }
    bool GetAcceptExcludedModules() const { return acceptExcluded_; }
    // Set once a restored record named an excluded module that was dropped.
    bool GetExcludedModuleDropped() const { return excludedDropped_; }

private:
    using Entry = ChainRecord::Entry;

    std::vector<Entry> UIEntries() const;
    std::vector<Entry> DefaultEntries() const;

    ElementFinder finder_;
    LabelReader labelReader_;
    std::vector<String> defaultNames_;
    std::map<String, String> labels_;
    bool acceptExcluded_ = false;
    bool excludedDropped_ = false;
};

}  // namespace DSP
