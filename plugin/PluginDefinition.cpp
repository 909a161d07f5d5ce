/*
 * Supplies the base's neutral answers for queries the header leaves out of line: zeros, empty
 * texts and a few set feature flags. A product overrides just the ones where it differs.
 */
#include "plugin/PluginDefinition.h"

#include "QxBase/Language/Translator.h"

PluginDefinition::~PluginDefinition() = default;

std::array<bool, 17> PluginDefinition::GetHostFeatureFlags() const
{
    // The empty braces matter: without them the 14 flags not set below would hold indeterminate
    // values.
    std::array<bool, 17> flags{};
    flags[0] = flags[1] = flags[2] = true;
    return flags;
}

intptr_t PluginDefinition::GetHostDataFirst(uint32_t) const
{
    return 0;
}

intptr_t PluginDefinition::GetHostDataSecond(uint32_t) const
{
    return 0;
}

PluginDefinition::HostDataEntry PluginDefinition::GetHostDataEntry(uint32_t) const
{
    return {"", {}};
}

String PluginDefinition::GetReWireChannelName(int32_t) const
{
    return "";
}

uint8_t PluginDefinition::GetReWireChannelBit(int32_t) const
{
    return 0;
}

uint8_t PluginDefinition::GetReWireStereoPairBit(int32_t) const
{
    return 0;
}
