#pragma once

#include <memory>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "tests/support/ProductInstance.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "views/imager/ZyImagerModuleView.h"
#include "views/shell/EmbeddedView.h"

namespace ImagerTest {

// The imager page built over the DSP set of an instance of the product (made without an editor),
// as the root of a headless flex window of 630 x 300 whose canvas reaches the instance's roots.
class PageHost : public ShellTest::FlexHost {
protected:
    PageHost() : FlexHost(630.0f, 300.0f)
    {
        ShellTest::PrepareCanvas(*canvas_);
        canvas_->SetKeyValueRoot(instance_.Roots());
        page_ = std::make_shared<UI::ZyImagerModuleView>(Brisvel::View::Rect{0.0f, 0.0f, 100.0f, 100.0f});
        page_->Setup();
        page_->CreateImpl();
        page_->Build(Quendle::GetHoldingFrame(*canvas_), DSPSet());
        window_->SetRootView(page_);
        // The vectorscope's first size moves the meters, which lays the page out once more.
        for (int k = 0; k < 3; ++k)
            Present();
    }
    ~PageHost() override
    {
        instance_.Stop();
        window_.reset();
        page_.reset();
        canvas_->SetKeyValueRoot(nullptr);
    }

    DSP::DSPSetBase& DSPSet() { return instance_.GetPlugin().GetTransform()->GetDSPSet(); }

    ModulesTest::ProductInstance instance_;
    std::shared_ptr<UI::ZyImagerModuleView> page_;
};

}  // namespace ImagerTest
