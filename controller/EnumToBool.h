#pragma once

#include <memory>
#include <optional>

#include "controller/ParamTypes.h"

namespace Controller {

// One value of an enumeration parameter seen as a switch: true while the source holds the on
// value; setting it true selects the on value, setting it false selects the off value when there
// is one and otherwise changes nothing. It owns no value and passes gestures on to the source.
// The source must outlive the view.
class EnumToBool : public BoolParam {
public:
    // [ui-thread]
    EnumToBool(EnumParam* source, unsigned int onValue, std::optional<unsigned int> offValue = std::nullopt);
    ~EnumToBool() override;

    EnumParam* SourceParam() const { return source_; }
    unsigned int GetOnValue() const { return onValue_; }

    boost::any GetElementBinding() const override;

protected:
    void StoreValue(bool value) override;
    bool ReadValue() const override;
    void OnBeginChange() override;
    void OnEndChange() override;

private:
    EnumParam* source_;
    unsigned int onValue_;
    std::optional<unsigned int> offValue_;
    std::shared_ptr<GrabbedParamHandle<unsigned int>> gesture_;
};

}  // namespace Controller
