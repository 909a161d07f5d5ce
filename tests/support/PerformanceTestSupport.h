/*
 * Lets timing tests run on a hand-moved counter and on settings planted in memory. A test changes
 * the clock's fields directly, and writes settings through FakeSettings before the code under test
 * looks them up in the current-user registry.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/framework/PerformanceClock.h"
#include "platform/registry/Registry.h"
#include "tests/support/FakeRegistry.h"

namespace DSPTest {

// A counter in microseconds that moves only when the test says so.
class ManualPerformanceClock final : public DSP::PerformanceClock {
public:
    // At the default frequency this is one second; adding 500 moves time on by half a millisecond.
    int64_t now = 1'000'000;
    double frequency = 1.0e6;
    bool counterReadable = true;

    bool ReadCounter(int64_t& out) const override
    {
        // A failed read leaves out untouched. ReadFrequency still succeeds.
        if (!counterReadable)
            return false;
        out = now;
        return true;
    }
    bool ReadFrequency(double& out) const override
    {
        out = frequency;
        return true;
    }
};

// Installs an empty in-memory current-user registry for the test's lifetime.
class FakeSettings {
public:
    static constexpr const char* kKey = "SOFTWARE\\Tavrion";

    FakeSettings() : registry_(std::make_shared<TestSupport::FakeRegistry>()) { Registry::SetCurrentUser(registry_); }
    // Puts back null, not whatever was installed before, so two of these must not overlap.
    ~FakeSettings() { Registry::SetCurrentUser(nullptr); }
    FakeSettings(const FakeSettings&) = delete;
    FakeSettings& operator=(const FakeSettings&) = delete;

    void Plant(const char* name, uint32_t type, std::vector<uint8_t> bytes)
    {
        registry_->tree.Write(kKey, name, Registry::Data{type, std::move(bytes)});
    }
    void PlantDword(const char* name, uint32_t value)
    {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        Plant(name, Registry::kDword,
              {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 24)});
    }
    void PlantFloat(const char* name, float value)
    {
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        Plant(name, Registry::kBinary, bytes);
    }
    std::optional<Registry::Data> Read(const char* name) const
    {
        // Hands back a copy, so later plants don't change a result already taken; an absent value
        // gives nullopt.
        const Registry::Data* data = registry_->tree.Find(kKey, name);
        return data ? std::optional<Registry::Data>(*data) : std::nullopt;
    }

private:
    std::shared_ptr<TestSupport::FakeRegistry> registry_;
};

}  // namespace DSPTest
