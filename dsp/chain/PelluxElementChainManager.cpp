#include "dsp/chain/PelluxElementChainManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <boost/graph/exception.hpp>

#include "dsp/chain/ChainRecord.h"
#include "dsp/chain/SpecialChainModuleName.h"
#include "dsp/framework/ElementParamData.h"

namespace DSP {

namespace {

constexpr auto kLayout = ChainRecord::Layout::Labelled;

// The byte counts of the host's record are unsigned; a record that would not fit is not written.
unsigned ToRecordSize(std::size_t size)
{
    return size > std::numeric_limits<unsigned>::max() ? 0u : static_cast<unsigned>(size);
}

}  // namespace

PelluxElementChainManager::PelluxElementChainManager(ElementHost* host, float sampleRate, ChannelConfig config,
                                                     Settings settings, ElementFinder finder, LabelReader labelReader)
    : ElementChainManager(host, sampleRate, config, settings), finder_(std::move(finder)),
      labelReader_(std::move(labelReader)), defaultNames_(std::move(settings.defaultOrder))
{
}

PelluxElementChainManager::~PelluxElementChainManager()
{
    labels_.clear();
    labelReader_ = nullptr;
    finder_ = nullptr;
}

std::vector<PelluxElementChainManager::Entry> PelluxElementChainManager::UIEntries() const
{
    std::vector<Entry> entries;
    const ElementChain& chain = GetUIChain();
    for (const NodeRef node : chain.GetProcessingOrder()) {
        const ElementChain::Node& held = chain.GetNode(node);
        std::shared_ptr<Element> element = finder_ ? finder_(held.name) : nullptr;
        // An element the set does not publish is still the node's module: its name is saved all
        // the same, so that the record never loses a module of the chain.
        if (element == nullptr && !held.elements.empty())
            element = held.elements.front();
        Entry entry{held.name, std::nullopt};
        if (element != nullptr && labelReader_) {
            if (std::optional<String> own = labelReader_(*element)) {
                const auto stored = labels_.find(held.name);
                entry.label = stored != labels_.end() ? stored->second : std::move(*own);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<PelluxElementChainManager::Entry> PelluxElementChainManager::DefaultEntries() const
{
    std::vector<Entry> entries;
    for (const String& name : defaultNames_)
        entries.push_back({name, std::nullopt});
    return entries;
}

// ---- Element ----

unsigned PelluxElementChainManager::GetExtraBytesSize()
{
    return ToRecordSize(ChainRecord::Size(UIEntries(), kLayout));
}

void PelluxElementChainManager::WriteExtraBytes(std::span<uint8_t> buffer)
{
    const std::vector<Entry> entries = UIEntries();
    const unsigned size = ToRecordSize(ChainRecord::Size(entries, kLayout));
    if (size == 0 || buffer.size() != size)
        return;
    ChainRecord::Write(entries, kLayout, buffer);
}

unsigned PelluxElementChainManager::GetDefaultExtraBytesSize()
{
    return defaultNames_.empty() ? 0u : ToRecordSize(ChainRecord::Size(DefaultEntries(), kLayout));
}

void PelluxElementChainManager::WriteDefaultExtraBytes(std::span<uint8_t> buffer)
{
    const unsigned size = GetDefaultExtraBytesSize();
    if (size == 0 || buffer.size() != size)
        return;
    ChainRecord::Write(DefaultEntries(), kLayout, buffer);
}

void PelluxElementChainManager::ReadExtraBytes(std::span<const uint8_t> buffer)
{
    // No bytes means nothing was saved (an older save, or a host that dropped the bytes): the
    // chain keeps its modules rather than losing all of them.
    if (buffer.empty())
        return;
    std::vector<String> names;
    for (Entry& entry : ChainRecord::Parse(buffer, kLayout)) {
        if (entry.label)
            labels_[entry.name] = std::move(*entry.label);
        if (!acceptExcluded_ && IsSpecialChainModuleName(entry.name)) {
            excludedDropped_ = true;
            continue;
        }
        names.push_back(std::move(entry.name));
    }
    try {
        GetChainRecordSignal().Emit(buffer);
        SetChainOrder(names);
    } catch (const boost::not_a_dag&) {
        // As in the base: an order that meets a cycle restores what it can.
    }
    PostSync();
}

std::vector<String> PelluxElementChainManager::ParseChainOrder(std::span<const uint8_t> bytes) const
{
    std::vector<String> names;
    for (Entry& entry : ChainRecord::Parse(bytes, kLayout))
        names.push_back(std::move(entry.name));
    return names;
}

void PelluxElementChainManager::UpgradeParams(ElementParamData& record)
{
    // Only the base layout is known; a record of a later version is not ours to rewrite.
    if (record.GetParamVersion() != 0)
        return;
    std::vector<uint8_t> old;
    record.GetExtraBytes(old);
    const std::span<const uint8_t> bytes(old);

    std::vector<uint8_t> converted;
    converted.reserve(old.size());
    std::size_t offset = 0;
    std::size_t entries = 0;
    while (std::optional<String> name = ChainRecord::ReadText(bytes, offset)) {
        converted.push_back(0);
        converted.insert(
            converted.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset - ChainRecord::kLengthBytes - name->Length()),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        ++entries;
    }
    // Anything but whole entries (the base's one-byte empty chain among them) stays as it was;
    // this layout reads the empty-chain byte as an empty chain.
    if (converted.size() == old.size() + entries)
        record.SetExtraBytes(converted);
}

}  // namespace DSP
