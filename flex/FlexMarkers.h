#pragma once

// What the Flex setters look for on a view to decide whether a style setting goes through the
// view's properties: the flex-item properties, and the container properties.
namespace Brisvel::Private {

class FlexItem {
public:
    virtual ~FlexItem() = default;

protected:
    FlexItem() = default;
};

class FlexContainer {
public:
    virtual ~FlexContainer() = default;

protected:
    FlexContainer() = default;
};

}  // namespace Brisvel::Private
