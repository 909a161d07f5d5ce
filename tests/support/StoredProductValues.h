/*
 * Opens the settings store of the product that the plug-in factory describes and deletes a given
 * list of values at both ends of a test, so that neither leftovers from before nor the test's own
 * values carry over.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"

namespace PluginTest {

// The product's settings store, cleared of the values a test leaves in it: they outlive instances.
class StoredValues {
public:
    explicit StoredValues(std::vector<std::string> names) : store_(Key()), names_(std::move(names)) { Clear(); }
    ~StoredValues() { Clear(); }
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;
    Util::ConfigFile& Store() { return store_; }

private:
    // Static because it runs in the initialiser list, before any member exists. Company C with
    // product code P gives SOFTWARE/C/P.
    static String Key()
    {
        const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
        return String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode());
    }
    // Touches only the listed names; a test that writes another value has to list it too.
    void Clear()
    {
        for (const std::string& name : names_)
            store_.DeleteValue(String(name.c_str()));
    }

    Util::ConfigFile store_;
    std::vector<std::string> names_;
};

// The instance's delay-compensation settings.
class LatencySettings : public StoredValues {
public:
    LatencySettings() : StoredValues({Plugin::kDelayCompensationSetting, Plugin::kFrozenDelaySetting}) {}
};

}  // namespace PluginTest
