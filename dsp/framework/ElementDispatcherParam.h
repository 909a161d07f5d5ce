#pragma once

#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/framework/DispatchInfo.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/ElementParamImplBase.h"

namespace DSP {

// A registered element parameter over its dispatch record: reads and writes either side, gives
// range, default and description, and passes user gestures to the element's host. It refers to
// the element and the record without owning them; both live as long as the element.
template <typename T>
class ElementDispatcherParam : public ElementParamImplBase<T> {
public:
    ElementDispatcherParam(const String& name, ElementImpl* element, DispatchInfo<T>* record, value_range<T> range,
                           T defaultValue, const ElementParamInfo& info)
        : name_(name), element_(element), record_(record), range_(range), default_(defaultValue), info_(info)
    {
    }
    ElementDispatcherParam(const ElementDispatcherParam&) = delete;
    ElementDispatcherParam& operator=(const ElementDispatcherParam&) = delete;

    T GetValue(unsigned int side) const override
    {
        if (record_ == nullptr)
            return default_;
        return side == kDSPSide ? record_->GetDSPValue() : record_->GetUIValue();
    }
    void SetValue(unsigned int side, const T& value, ParamChangeFlags flags) override
    {
        if (record_ != nullptr)
            record_->Set(side, value, flags);
    }
    value_range<T> GetRange() const override { return range_; }
    T GetDefault() const override { return default_; }
    const ElementParamInfo* GetInfo() const override { return &info_; }
    void BeginGesture() override { element_->GetHost()->BeginParamGesture(element_, name_); }
    void EndGesture() override { element_->GetHost()->EndParamGesture(element_, name_); }
    Element* GetElement() const override { return element_; }
    String GetName() const override { return name_; }

    // The record's value signal (fires with the UI copy); null without a record.
    std::shared_ptr<Signal<T>> GetValueSignal() const { return record_ ? record_->GetValueSignal() : nullptr; }

private:
    String name_;
    ElementImpl* element_;
    DispatchInfo<T>* record_;
    value_range<T> range_;
    T default_;
    ElementParamInfo info_;
};

// An enumeration parameter: an unsigned parameter with one name per value, counted from the
// range's minimum.
class ElementDispatcherParamEnum : public ElementParamEnumImplBase {
public:
    // Without a name array there are no names; otherwise max - min + 1 of them are taken.
    ElementDispatcherParamEnum(const String& name, ElementImpl* element, DispatchInfo<unsigned int>* record,
                               value_range<unsigned int> range, unsigned int defaultValue,
                               const ElementParamInfo& info, const char* const* valueNames = nullptr);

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

    std::shared_ptr<Signal<unsigned int>> GetValueSignal() const { return param_.GetValueSignal(); }

private:
    ElementDispatcherParam<unsigned int> param_;
    std::vector<String> names_;
};

}  // namespace DSP
