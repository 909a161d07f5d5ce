/*
 * Passes 20200 to the base as product number and returns the help path.
 */
#include "plugin/PluginDefinitionImpl.h"

#include "plugin/ProductConstants.h"

PluginDefinitionImpl::PluginDefinitionImpl() : SharedPluginDefinitionImpl(20200)
{
}

String PluginDefinitionImpl::GetHelpPath() const
{
    return ProductConstants::HelpPath;
}
