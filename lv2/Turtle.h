#pragma once

#include <string>
#include <vector>

#include "host/ParameterAccess.h"
#include "host/ProductDescription.h"

namespace Lv2Bridge {

// The bundle's two Turtle files, from what the library tells of itself: the product
// description (selector 0) and its host parameters.
struct BundleDescription {
    std::string manifest;
    std::string plugin;
};

BundleDescription DescribeBundle(const Host::ProductDescription& product,
                                 const std::vector<Host::ParameterInfo>& parameters);

// A Turtle string literal: quoted, with quotes, backslashes and control characters escaped.
std::string TurtleString(const std::string& text);
// A Turtle number that reads back as the same float: "6.0", "-100.0", "0.25".
std::string TurtleNumber(float value);

}  // namespace Lv2Bridge
