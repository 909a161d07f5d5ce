/*
 * Swaps an edited chain in for the audio chain in two steps. The constructor copies the UI chain
 * and reserves the scratch vector, so that the locked step finds its memory ready. ExecuteLocked
 * hands both to the manager, then compares the two chains and resets the elements that dropped
 * out.
 */
#include "dsp/chain/SyncElementChainDSP.h"

#include <algorithm>

#include "dsp/chain/ElementChainManager.h"
#include "dsp/framework/Element.h"

namespace DSP {

namespace {

Element* FirstElement(const ElementChain& chain, ElementChain::NodeRef node)
{
    const auto& elements = chain.GetNode(node).elements;
    return elements.empty() ? nullptr : elements.front().get();
}

}  // namespace

SyncElementChainDSP::SyncElementChainDSP(ElementChainManager& manager)
    : manager_(manager), chain_(std::make_unique<ElementChain>(manager.GetUIChain()))
{
    std::size_t references = 0;
    for (const auto node : boost::make_iterator_range(boost::vertices(chain_->GetGraph())))
        references += chain_->GetNode(node).elements.size();
    scratch_.reserve(std::max<std::size_t>(1, references));
}

SyncElementChainDSP::~SyncElementChainDSP() = default;

bool SyncElementChainDSP::ExecuteLocked()
{
    // A second run would swap the previous chain back in.
    if (done_)
        return true;
    // From here chain_ holds the previous audio chain, so the loop walks the old nodes against the
    // new order.
    manager_.SwapAudioChain(chain_, scratch_);

    const ElementChain& current = manager_.GetAudioChain();
    const ElementChain& previous = *chain_;
    for (const auto node : previous.GetProcessingOrder()) {
        Element* const element = FirstElement(previous, node);
        if (element == nullptr)
            continue;
        const auto& order = current.GetProcessingOrder();
        // Elements are matched by pointer, not by node, so one that moved to another node counts
        // as kept and is not reset.
        const bool kept = std::any_of(order.begin(), order.end(), [&](const auto candidate) {
            return FirstElement(current, candidate) == element;
        });
        if (!kept)
            element->Reset();
    }
    manager_.GetHost()->NotifyLatencyChanged(0);
    done_ = true;
    return true;
}

}  // namespace DSP
