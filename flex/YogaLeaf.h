#pragma once

#include <optional>

#include <yoga/Yoga.h>

namespace Brisvel {

// Mixed into a leaf view that tells Yoga its own size (a label, an image view). The tree installs
// the function on the view's node when it inserts the view, and stores the node here so that the
// function can find its way back. A node with a measure function takes no children.
class HasYogaIntrinsicSizeFn {
public:
    explicit HasYogaIntrinsicSizeFn(YGMeasureFunc measure) : measure_(measure) {}
    virtual ~HasYogaIntrinsicSizeFn() = default;

    YGMeasureFunc GetYogaMeasureFunc() const { return measure_; }
    const std::optional<YGNodeRef>& GetMeasuredYogaNode() const { return node_; }
    void SetMeasuredYogaNode(YGNodeRef node) { node_ = node; }

private:
    YGMeasureFunc measure_;
    std::optional<YGNodeRef> node_;
};

// Mixed into a leaf view whose text baseline takes part in baseline alignment.
class HasYogaBaselineFn {
public:
    explicit HasYogaBaselineFn(YGBaselineFunc baseline) : baseline_(baseline) {}
    virtual ~HasYogaBaselineFn() = default;

    YGBaselineFunc GetYogaBaselineFunc() const { return baseline_; }
    const std::optional<YGNodeRef>& GetBaselineYogaNode() const { return node_; }
    void SetBaselineYogaNode(YGNodeRef node) { node_ = node; }

private:
    YGBaselineFunc baseline_;
    std::optional<YGNodeRef> node_;
};

}  // namespace Brisvel
