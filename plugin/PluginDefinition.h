#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"

namespace Language {
class Translator;
}

// A four-character code: its four bytes, most significant first, are the characters shown.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Every question about the product's identity and fixed capabilities. The rest of the system asks
// this instead of hard-coding a value. All queries are constant and may be called from any
// thread; the answers never change. The base answers what a product may leave as it is; what
// makes a product is abstract.
//
// The operations named "Host..." only feed the product description that the wrapper reads
// (selector 0); their meaning is the wrapper's.
class PluginDefinition {
public:
    // A text whose items are separated by line feeds.
    using TextList = String;

    virtual ~PluginDefinition();

    virtual String GetCompanyName() const = 0;
    virtual String GetCompanyFullName() const = 0;
    virtual String GetBundleIdentifierPrefix() const = 0;
    virtual String GetProductCode() const = 0;
    virtual String GetProductName() const = 0;
    virtual String GetProductNameWithVersion() const = 0;
    virtual String GetHostProductCode() const { return ""; }
    virtual String GetVersionText() const = 0;
    virtual int32_t GetVersionNumber() const = 0;
    virtual int32_t GetBuildNumber() const = 0;
    // Saved state blocks are accepted when their identifier equals it.
    virtual int32_t GetStateIdentifier() const = 0;
    virtual int32_t GetStateFormatVersion() const = 0;
    // When not empty, a second settings key "SOFTWARE/<company>/<name>".
    virtual String GetSharedSettingsName() const { return String(); }
    // When not empty, the settings key instead of "SOFTWARE/<company>/<product code>".
    virtual String GetSettingsKeyOverride() const { return String(); }
    virtual std::array<bool, 4> GetHostFormatFlags() const { return {true, false, false, false}; }
    virtual std::array<int32_t, 3> GetHostIntegers() const { return {0, 0, 0}; }
    virtual std::array<bool, 17> GetHostFeatureFlags() const;
    virtual bool GetHostEditorFlag() const { return false; }
    // When false the description and the main window start at the default editor size.
    virtual bool UsesAlternativeEditorSize() const { return false; }
    // Absent bounds are not applied; the base fixes the editor at its default size.
    virtual std::optional<int32_t> GetMaxEditorWidth() const { return GetDefaultEditorWidth(); }
    virtual std::optional<int32_t> GetMaxEditorHeight() const { return GetDefaultEditorHeight(); }
    virtual std::optional<int32_t> GetMinEditorWidth() const { return GetDefaultEditorWidth(); }
    virtual std::optional<int32_t> GetMinEditorHeight() const { return GetDefaultEditorHeight(); }
    virtual int32_t GetHostEditorInteger() const { return 1; }
    virtual bool IsFirstHostIntegerZero() const { return GetHostIntegers()[0] == 0; }
    virtual bool GetHostEditorTrailingFlag() const { return true; }
    // Milliseconds between idle ticks; 0 means no idle timer.
    virtual int32_t GetIdleTimerInterval() const { return 100; }
    virtual int32_t GetDefaultEditorWidth() const { return 0; }
    virtual int32_t GetDefaultEditorHeight() const { return 0; }
    virtual int32_t GetAlternativeEditorWidth() const { return GetDefaultEditorWidth(); }
    virtual int32_t GetAlternativeEditorHeight() const { return GetDefaultEditorHeight(); }
    // When not empty, the help location, used unchanged.
    virtual String GetHelpPathOverride() const { return String(); }
    // Below the install folder; a "%LANGUAGE" in it stands for the language code.
    virtual String GetHelpPath() const { return String(); }
    virtual int32_t GetHostHelpInteger() const { return -1; }
    // The maker's update service (scheme and host) and its key; the settings store may replace
    // both. No address: instances ask nobody.
    virtual String GetUpdateServiceAddress() const { return String(); }
    virtual String GetUpdateServiceKey() const { return String(); }
    // The state carries a session identifier only when this answers 2.
    virtual int32_t GetSessionIdMode() const { return 0; }
    virtual bool IsAnalyticsAllowed() const { return false; }
    virtual String GetAnalyticsTrackingId() const { return String(); }
    // When the flag is set, the analytics settings live under this key instead of the plug-in's.
    struct AnalyticsSettingsKey {
        String key;
        bool separate = false;
    };
    virtual AnalyticsSettingsKey GetAnalyticsSettingsKey() const { return {}; }

    // The wrapper's data entries (selector 34): a count, two integers and a text with a byte block
    // per entry, and one further integer and text.
    struct HostDataEntry {
        String text;
        std::vector<uint8_t> bytes;
    };
    virtual intptr_t GetHostDataCount() const { return 0; }
    virtual intptr_t GetHostDataFirst(uint32_t index) const;
    virtual intptr_t GetHostDataSecond(uint32_t index) const;
    virtual HostDataEntry GetHostDataEntry(uint32_t index) const;
    virtual intptr_t GetHostDataValue() const { return 0; }
    virtual String GetHostDataText() const { return ""; }

    virtual uint32_t GetProductFourCC() const = 0;
    virtual int32_t GetHostCodeInteger() const { return 0; }
    virtual TextList GetCompanyNameVariants() const = 0;
    virtual uint32_t GetCompanyFourCC() const = 0;
    virtual TextList GetProductNameVariants() const = 0;
    virtual String GetHostExtraText() const { return String(); }
    virtual uint32_t GetHostProductFourCC() const = 0;
    virtual bool GetHostLegacyFlag() const { return false; }
    virtual int32_t GetHostBufferInteger() const { return 0; }
    virtual std::array<bool, 4> GetHostOptionFlags() const { return {true, false, false, false}; }
    virtual String GetHostOptionText() const { return ""; }
    virtual String GetDisplayName() const { return ""; }
    virtual std::array<bool, 4> GetHostExtraFlags() const { return {false, false, false, false}; }
    virtual std::array<int32_t, 15> GetHostZeroIntegers() const { return {}; }
    virtual bool GetHostClosingFlag() const { return true; }
    virtual bool GetHostDerivedFlag() const { return GetHostOptionFlags()[1]; }
    virtual bool GetHostLastFlag() const { return false; }
    virtual uint32_t GetAudioUnitType() const { return FourCC("aufx"); }
    virtual uint32_t GetAudioUnitCompanyFourCC() const = 0;
    virtual uint32_t GetAudioUnitProductFourCC() const = 0;
    // Title of the history and options tool windows.
    virtual String GetToolWindowName() const { return ""; }
    virtual uint32_t GetHostCompanyFourCC() const = 0;
    virtual uint32_t GetHostSecondProductFourCC() const = 0;
    virtual int32_t GetHostFinalInteger() const { return 0; }
    virtual String GetMapFilePath() const { return String(); }

    virtual String GetReWireDeviceSignature() const { return ""; }
    virtual String GetReWireDeviceName() const { return ""; }
    virtual int32_t GetReWireChannelCount() const { return 0; }
    virtual String GetReWireChannelName(int32_t channel) const;
    virtual uint8_t GetReWireChannelBit(int32_t channel) const;
    virtual uint8_t GetReWireStereoPairBit(int32_t channel) const;
    virtual int32_t GetReWireInfoValue() const { return 2; }

    // Not virtual: the numeric identifier that the description carries.
    uint16_t GetProductNumber() const { return productNumber_; }

    // [any-thread] The translator the factory made; the host parameter names are translated
    // with it.
    std::shared_ptr<Language::Translator> GetTranslator() const { return translator_; }
    // [any-thread] Set once by the factory while it is built, before anyone else sees it.
    void SetTranslator(std::shared_ptr<Language::Translator> translator) { translator_ = std::move(translator); }

protected:
    explicit PluginDefinition(uint16_t productNumber) : productNumber_(productNumber) {}

private:
    uint16_t productNumber_;
    std::shared_ptr<Language::Translator> translator_;
};

// The family's shared layer between the base and a product; it adds no behaviour of its own.
class SharedPluginDefinitionImpl : public PluginDefinition {
protected:
    using PluginDefinition::PluginDefinition;
};
