#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/ElementParamImplBase.h"

namespace DSP {

// A registered element parameter over its record in the element's dispatch table: reads and
// writes either side, gives range, default and description, and passes user gestures to the
// element's host. It refers to the element and the table without owning them; both live as long
// as the element, and so does this object.
template <typename T>
class ElementDispatcherParam : public ElementParamImplBase<T>, private boost::noncopyable {
public:
    // A bool parameter's range is always [false, true], whatever is given.
    ElementDispatcherParam(const String& name, ElementImpl* element, DispatchTable& table, unsigned int index,
                           value_range<T> range, T defaultValue, const ElementParamInfo& info)
        : name_(name), element_(element), table_(table), index_(index), range_(FixRange(range)), default_(defaultValue),
          info_(info)
    {
    }

    // The default when the index is outside the table or its record is of another kind.
    T GetValue(unsigned int side) const override
    {
        const DispatchTable::Slot* slot = table_.GetSlot(index_);
        if (slot == nullptr)
            return default_;
        const ElementParamValue value = ReadDispatchInfoValue(*slot, side);
        return value.template Holds<T>() ? value.template Get<T>() : default_;
    }
    // Nothing happens outside the table or for a record of another kind.
    void SetValue(unsigned int side, const T& value, ParamChangeFlags flags) override
    {
        table_.SetValue(index_, side, ElementParamValue(value), flags);
    }
    value_range<T> GetRange() const override { return range_; }
    T GetDefault() const override { return default_; }
    const ElementParamInfo* GetInfo() const override { return &info_; }
    void BeginGesture() override { element_->GetHost()->BeginParamGesture(element_, name_); }
    void EndGesture() override { element_->GetHost()->EndParamGesture(element_, name_); }
    Element* GetElement() const override { return element_; }
    String GetName() const override { return name_; }

    unsigned int GetIndex() const { return index_; }
    // The record's value signal (fires with the UI copy); null when the table has no record of
    // this kind at the index.
    std::shared_ptr<Signal<T>> GetValueSignal() const
    {
        const DispatchInfo<T>* record = table_.GetRecord<T>(index_);
        return record != nullptr ? record->GetValueSignal() : nullptr;
    }

private:
    static value_range<T> FixRange(value_range<T> range)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value_range<bool>(false, true);
        else
            return range;
    }

    String name_;
    ElementImpl* element_;
    DispatchTable& table_;
    unsigned int index_;
    value_range<T> range_;
    T default_;
    ElementParamInfo info_;
};

// An enumeration parameter: an unsigned parameter with one name per value, counted from the
// range's minimum.
class ElementDispatcherParamEnum : public ElementParamEnumImplBase, private boost::noncopyable {
public:
    // Without a name array there are no names; otherwise max - min + 1 entries are taken from it
    // (none for an empty range). The array is read here only.
    ElementDispatcherParamEnum(const String& name, ElementImpl* element, DispatchTable& table, unsigned int index,
                               value_range<unsigned int> range, unsigned int defaultValue, const ElementParamInfo& info,
                               const char* const* valueNames = nullptr);

    unsigned int GetValue(unsigned int side) const override { return param_.GetValue(side); }
    void SetValue(unsigned int side, const unsigned int& value, ParamChangeFlags flags) override
    {
        param_.SetValue(side, value, flags);
    }
    value_range<unsigned int> GetRange() const override { return param_.GetRange(); }
    unsigned int GetDefault() const override { return param_.GetDefault(); }
    const ElementParamInfo* GetInfo() const override { return param_.GetInfo(); }
    void BeginGesture() override { param_.BeginGesture(); }
    void EndGesture() override { param_.EndGesture(); }
    Element* GetElement() const override { return param_.GetElement(); }
    String GetName() const override { return param_.GetName(); }

    // A null text outside the range or beyond the names.
    String GetValueName(unsigned int value) const override;

    unsigned int GetIndex() const { return param_.GetIndex(); }
    std::shared_ptr<Signal<unsigned int>> GetValueSignal() const { return param_.GetValueSignal(); }

private:
    ElementDispatcherParam<unsigned int> param_;
    std::vector<String> names_;
};

}  // namespace DSP
