#pragma once

#include <optional>

#include <yoga/Yoga.h>

namespace Brisvel {

class View;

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

// The measure function of a leaf view of class T: Yoga's node context is the view, and T answers
// MeasureForYoga(width, height) with the size it wants for what Yoga offers.
template <typename T>
class HasParameterizedIntrinsicSize : public HasYogaIntrinsicSizeFn {
public:
    HasParameterizedIntrinsicSize() : HasYogaIntrinsicSizeFn(&Measure) {}

private:
    static YGSize Measure(YGNodeRef node, float width, YGMeasureMode, float height, YGMeasureMode)
    {
        T* const self = dynamic_cast<T*>(static_cast<View*>(YGNodeGetContext(node)));
        return self != nullptr ? self->MeasureForYoga(width, height) : YGSize{0.0f, 0.0f};
    }
};

// A leaf whose size is a stored value, whatever Yoga offers (an image view's image size).
template <typename T>
class HasIntrinsicSize : public HasParameterizedIntrinsicSize<T> {
public:
    struct Size {
        float width = 0.0f;
        float height = 0.0f;
        bool operator==(const Size&) const = default;
    };

    const Size& GetIntrinsicSize() const { return intrinsicSize_; }
    YGSize MeasureForYoga(float, float) const { return YGSize{intrinsicSize_.width, intrinsicSize_.height}; }

protected:
    Size intrinsicSize_;
};

// The baseline function of a leaf view of class T, which answers Baseline(height).
template <typename T>
class HasBaseline : public HasYogaBaselineFn {
public:
    HasBaseline() : HasYogaBaselineFn(&BaselineOf) {}

private:
    static float BaselineOf(YGNodeRef node, float, float height)
    {
        T* const self = dynamic_cast<T*>(static_cast<View*>(YGNodeGetContext(node)));
        return self != nullptr ? self->Baseline(height) : 0.0f;
    }
};

// [ui-thread] Marks a measured leaf's node dirty, so the next layout measures it again; Yoga allows
// that only on a node that carries the measure function.
inline void MarkMeasuredNodeDirty(const HasYogaIntrinsicSizeFn& leaf)
{
    const std::optional<YGNodeRef>& node = leaf.GetMeasuredYogaNode();
    if (node && *node != nullptr && YGNodeGetMeasureFunc(*node) != nullptr)
        YGNodeMarkDirty(*node);
}

}  // namespace Brisvel
