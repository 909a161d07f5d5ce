/*
 * Gives an editor under test a plug-in to talk to, made of a fixed product definition and a
 * context initialised with a parameter root and a settings store. Public fields script the host's
 * answers, and others count or record the calls the editor makes. The overrides read those fields
 * when called, so a test can change an answer between two calls. Resizing joins both halves: a
 * request is limited, recorded and, for a synchronous host, applied before the call returns.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/support/ProductContextSettings.h"
#include "ui/core/HostWindow.h"
#include "views/shell/EditorPlugin.h"

namespace TestSupport {

// The plug-in as the editor sees it, with a scripted host: one that can resize the editor (at
// once, inside selector 11, when it is synchronous) or one that cannot.
class ScriptedEditorPlugin : public UI::EditorPlugin {
public:
    ScriptedEditorPlugin()
    {
        definition_.productCode = "PELLUXZYQK";
        definition_.buildNumber = 46;
        definition_.versionText = "2.0.0";
        definition_.productId = 1364;
        definition_.editorWidth = 720;
        definition_.editorHeight = 370;
        // The minimum equals the start size, so a resize can enlarge the editor up to 1400 x 850
        // but never take it below 720 x 370.
        definition_.minEditorWidth = 720;
        definition_.minEditorHeight = 370;
        definition_.maxEditorWidth = 1400;
        definition_.maxEditorHeight = 850;
        context_ =
            std::make_unique<Context::PelluxContextBase>(nullptr, nullptr, TestSupport::ProductContextSettings());
        context_->Initialize(&root_, &store_);
    }

    const UI::EditorProductDefinition& GetEditorProductDefinition() const override { return definition_; }
    int32_t GetFormatNumber() const override { return format; }
    String GetFormatName() const override { return "VST"; }
    // Repeats versionText and buildNumber as a literal, so a change to either in the constructor
    // has to be made here too.
    String GetPluginVersionText() const override { return "v2.0.0.46"; }
    String GetEditionSuffix() const override { return " Free"; }
    bool IsEditorRebuildPending() const override { return rebuildPending; }
    void ClearEditorNotificationPending() override { notificationPending = false; }
    Util::ConfigFile* GetSettings() override { return &store_; }
    Controller::KeyValueCoding* GetRootController() override { return &root_; }
    void OnEditorCreated() override { ++editorsCreated; }
    void OnEditorTick() override { ++ticks; }
    bool HostCanResizeWindow() override { return canResize; }
    void HostResizeWindow(int32_t width, int32_t height) override
    {
        width = std::clamp(width, definition_.minEditorWidth, definition_.maxEditorWidth);
        height = std::clamp(height, definition_.minEditorHeight, definition_.maxEditorHeight);
        // Noted after limiting and whatever canResize says: a request for 2000 x 100 is recorded
        // as 1400 x 370.
        requests.emplace_back(width, height);
        if (canResize && synchronous && host != nullptr)
            host->SetBounds(0, 0, width, height);
    }
    // Clearing withContext only hides the context from the editor; the object lives on, and
    // SizeParam still reaches it.
    Context::PelluxContextBase* GetContext() override { return withContext ? context_.get() : nullptr; }

    Controller::FloatParam* SizeParam(const char* name)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(context_->GetRootMap(),
                                                                                 String("Global UI.") + String(name));
    }

    int32_t format = 2;
    bool rebuildPending = false;
    // Starts true, so finding it false shows that the editor cleared it.
    bool notificationPending = true;
    bool canResize = true;
    bool synchronous = true;
    bool withContext = true;
    int editorsCreated = 0;
    int ticks = 0;
    std::vector<std::pair<int32_t, int32_t>> requests;
    // The editor's host window, which a synchronous host resizes.
    UI::Native::HostWindow* host = nullptr;

private:
    UI::EditorProductDefinition definition_;
    Util::ConfigFile store_{String("SOFTWARE/QxTest/Shell")};
    Controller::KeyValueCodingMap root_;
    // Being the last member it is destroyed first, while root_ and store_, whose addresses
    // Initialize was given, still exist.
    std::unique_ptr<Context::PelluxContextBase> context_;
};

}  // namespace TestSupport
