/*
 * Answers every abstract query of the base with a constant and replaces some of its defaults, such
 * as the editor bounds and the analytics settings. Callers holding the base type reach these
 * answers through virtual calls. The class adds no fields, so no answer depends on call order.
 */
#pragma once

#include "plugin/PluginDefinition.h"

// This product's answers. Built once, as a member of the factory.
class PluginDefinitionImpl final : public SharedPluginDefinitionImpl {
public:
    PluginDefinitionImpl();

    String GetCompanyName() const override { return "Tavrion"; }
    String GetCompanyFullName() const override { return "Tavrion, Inc."; }
    String GetBundleIdentifierPrefix() const override { return "com.tavrion"; }
    // No settings key override is given here, so this code ends the settings key; changing it
    // leaves existing settings behind.
    String GetProductCode() const override { return "PELLUXZYQK"; }
    String GetProductName() const override { return "Pellux Imager"; }
    String GetProductNameWithVersion() const override { return "Pellux Imager 2"; }
    String GetHostProductCode() const override { return "PELLUXZYQK"; }
    String GetVersionText() const override { return "2.0.0"; }
    int32_t GetVersionNumber() const override { return 2000; }
    int32_t GetBuildNumber() const override { return 46; }
    // Changing this makes state blocks saved under the old identifier fail the match.
    int32_t GetStateIdentifier() const override { return 6851294; }
    int32_t GetStateFormatVersion() const override { return 1; }
    bool GetHostEditorFlag() const override { return true; }
    // These four bounds replace the base's, which would pin the editor to its default size. A
    // requested 2000 by 300 is held to 1400 by 370.
    std::optional<int32_t> GetMaxEditorWidth() const override { return 1400; }
    std::optional<int32_t> GetMaxEditorHeight() const override { return 850; }
    std::optional<int32_t> GetMinEditorWidth() const override { return 720; }
    std::optional<int32_t> GetMinEditorHeight() const override { return 370; }
    int32_t GetDefaultEditorWidth() const override { return 720; }
    int32_t GetDefaultEditorHeight() const override { return 370; }
    int32_t GetAlternativeEditorWidth() const override { return 720; }
    int32_t GetAlternativeEditorHeight() const override { return 370; }
    String GetHelpPath() const override;
    int32_t GetHostHelpInteger() const override { return 0; }
    // The service is not part of this system: a machine where it exists names it in the settings.
    String GetUpdateServiceKey() const override { return "Q7mWk2RzP9vLc4XsT8nHb3YdF6jGa1UeN5oKw0Ip"; }
    bool IsAnalyticsAllowed() const override { return true; }
    String GetAnalyticsTrackingId() const override { return "UA-71829160-45"; }
    AnalyticsSettingsKey GetAnalyticsSettingsKey() const override
    {
        // The true flag makes this key replace the plug-in's for analytics settings; the doubled
        // backslashes are escapes for single ones.
        return {"SOFTWARE\\Tavrion\\PelluxImager2\\Analytics", true};
    }
    // The first character lands in the top byte: "PXQ7" gives 0x50585137. The literal must have
    // exactly four characters, or the call does not compile.
    uint32_t GetProductFourCC() const override { return FourCC("PXQ7"); }
    int32_t GetHostCodeInteger() const override { return 32768; }
    // Line feeds separate the items, so no name may contain one.
    TextList GetCompanyNameVariants() const override { return "Tavrion, Inc.\nTavrion Inc\nTavrion\nTavr\nQx"; }
    uint32_t GetCompanyFourCC() const override { return FourCC("Tavr"); }
    TextList GetProductNameVariants() const override { return "Pellux Imager 2\nPelluxImager2\nPlxImg2\nPlxI2"; }
    uint32_t GetHostProductFourCC() const override { return FourCC("PXQ7"); }
    int32_t GetHostBufferInteger() const override { return 512; }
    String GetDisplayName() const override { return "Pellux Imager 2"; }
    uint32_t GetAudioUnitCompanyFourCC() const override { return FourCC("Tavr"); }
    uint32_t GetAudioUnitProductFourCC() const override { return FourCC("PXQ7"); }
    String GetToolWindowName() const override { return "Pellux Imager 2"; }
    uint32_t GetHostCompanyFourCC() const override { return FourCC("Tavr"); }
    uint32_t GetHostSecondProductFourCC() const override { return FourCC("PXQ7"); }
    String GetMapFilePath() const override
    {
        return "/Pellux/ZyImager/plugin/build/x64/Debug_QxPelluxZyImager/QxPelluxZyImager.map";
    }
};
