/*
 * Supplies a constant for each getter it overrides, so that a test can derive from it and replace
 * just the answers its case depends on. The constants are independent of one another, and only the
 * constructor's argument reaches the shared base.
 */
#pragma once

#include "plugin/PluginDefinitionImpl.h"

namespace PluginTest {

// A product that answers only what every definition must, with small placeholder values; tests
// override what they look at.
class TestDefinition : public SharedPluginDefinitionImpl {
public:
    explicit TestDefinition(int sharedValue) : SharedPluginDefinitionImpl(sharedValue) {}
    String GetCompanyName() const override { return "C"; }
    String GetCompanyFullName() const override { return "C"; }
    String GetBundleIdentifierPrefix() const override { return "c"; }
    String GetProductCode() const override { return "P"; }
    String GetProductName() const override { return "P"; }
    // A literal of its own, not joined from the name and version getters: overriding
    // GetVersionText alone still leaves P 1 here.
    String GetProductNameWithVersion() const override { return "P 1"; }
    String GetVersionText() const override { return "1"; }
    int32_t GetVersionNumber() const override { return 1; }
    int32_t GetBuildNumber() const override { return 1; }
    int32_t GetStateIdentifier() const override { return 1; }
    int32_t GetStateFormatVersion() const override { return 1; }
    // The four-character codes here are all 0, so two products derived from this class share them
    // until a test overrides them.
    uint32_t GetProductFourCC() const override { return 0; }
    TextList GetCompanyNameVariants() const override { return ""; }
    uint32_t GetCompanyFourCC() const override { return 0; }
    TextList GetProductNameVariants() const override { return ""; }
    uint32_t GetHostProductFourCC() const override { return 0; }
    uint32_t GetAudioUnitCompanyFourCC() const override { return 0; }
    uint32_t GetAudioUnitProductFourCC() const override { return 0; }
    uint32_t GetHostCompanyFourCC() const override { return 0; }
    uint32_t GetHostSecondProductFourCC() const override { return 0; }
};

}  // namespace PluginTest
