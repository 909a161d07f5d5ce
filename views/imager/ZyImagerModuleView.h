#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Trackable.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/PelluxModuleView.h"

namespace Controller {
class EnumParam;
class EnumToBool;
}  // namespace Controller

namespace DSP {
class DSPSetBase;
class Element;
class ElementDispatcher;
}  // namespace DSP

namespace Brisvel {
class Button;
class Pane;
class Slider;
namespace Primitive {
class Label;
}
}  // namespace Brisvel

namespace UI {

class SingleValueMeter;
class SmoothVectorscope;

// The imager's editor page, built in code: on the left the vectorscope with its mode label and
// mode buttons, the correlation meter standing to the right of the picture and the balance meter
// under it; on the right a column 130 points wide with the width and stereoizer delay sliders and
// the stereoizer controls. The meters follow the picture whenever the vectorscope changes size,
// and the vectorscope follows the module's stored mode. Made shared, CreateImpl, then Build once;
// UI thread only.
class ZyImagerModuleView : public PelluxModuleView {
public:
    static constexpr float kRightColumnWidth = 130.0f;
    static constexpr const char* kStreamPath = "meter.AudioStreamer.SmoothNDimAudioDataStream";

    // The page's views and bindings, made empty at construction and filled by Build.
    struct Impl {
        std::shared_ptr<Quendle::View<SmoothVectorscope>> vectorscopeView;
        std::shared_ptr<DSP::ElementDispatcher> audioStreamer;
        DSP::DSPSetBase* dspSet = nullptr;
        std::shared_ptr<Brisvel::Pane> leftArea;
        std::shared_ptr<Brisvel::Pane> rightColumn;
        std::shared_ptr<Brisvel::View> sliderView;
        std::shared_ptr<Brisvel::Pane> modeButtonRow;
        std::shared_ptr<Brisvel::Button> polarSampleButton;
        std::shared_ptr<Brisvel::Button> polarLevelButton;
        std::shared_ptr<Brisvel::Button> lissajousButton;
        std::shared_ptr<Brisvel::Button> stereoizerPowerButton;
        std::shared_ptr<Brisvel::Pane> modeLabelPane;
        std::shared_ptr<Brisvel::Primitive::Label> modeLabel;
        std::vector<String> modeNames{"Lissajous", "Polar Sample", "Polar Level"};
        // Vectorscope modes 1, 2, 0, then stereoizer modes 0, 1.
        std::vector<std::unique_ptr<Controller::EnumToBool>> modeAdaptors;
        Controller::EnumParam* modeParam = nullptr;
        DSP::Element* phaseMeter = nullptr;
        std::shared_ptr<Quendle::View<SingleValueMeter>> correlationMeterView;
        std::shared_ptr<Quendle::View<SingleValueMeter>> balanceMeterView;
        std::shared_ptr<Brisvel::Pane> correlationColumn;
        std::shared_ptr<Brisvel::Pane> correlationDivider;
        std::vector<String> scaleTexts{"-1", "0", "+1"};
        std::shared_ptr<Brisvel::Pane> balanceRow;
        std::shared_ptr<Brisvel::Pane> balanceLine;
        std::vector<String> sideTexts{"L", "R"};
        std::shared_ptr<DSP::ElementDispatcher> moduleElement;
        std::shared_ptr<Trackable> tracker;
        std::shared_ptr<Brisvel::Slider> widthSlider;
        std::shared_ptr<Brisvel::Slider> delaySlider;
        std::shared_ptr<Brisvel::Primitive::Label> widthLabel;
        // The stereoizer panel's mode buttons and label.
        std::shared_ptr<Brisvel::View> stereoizerModeContainer;
        std::shared_ptr<Brisvel::Button> stereoizerModeOne;
        std::shared_ptr<Brisvel::Button> stereoizerModeTwo;
        std::shared_ptr<Brisvel::Primitive::Label> stereoizerModeLabel;
        // The scale and side labels, in the order "+1", "-1", "0", "L", "R".
        std::vector<std::shared_ptr<Brisvel::Primitive::Label>> meterLabels;

        // [ui-thread] A value 0..2 sets the vectorscope's mode and the label's text; any other
        // value changes nothing.
        void ApplyVectorscopeMode(unsigned int mode);
    };

    // [ui-thread]
    explicit ZyImagerModuleView(const Rect& frame);
    ~ZyImagerModuleView() override;

    // [ui-thread] The empty views of the page.
    void CreateImpl();
    // [ui-thread] Builds and binds the page over the instance's DSP set ("AudioStreamer" with its
    // phase meter as second child, "Stereo Imager"), its classic windows made in the frame (the
    // canvas's holding frame). Sets the module's "Num Bands" to 1.
    void Build(Frame* frame, DSP::DSPSetBase& set);

    // The header gets no room; content and overlay fill the page.
    void ApplyChildLayouts() override;
    // [ui-thread] The header pane leaves the page; the vectorscope subscribes to the audio
    // streamer's smooth data stream.
    void OnViewAttached() override;
    int32_t GetModuleType() const override { return 2; }

    // [ui-thread] The correlation column and balance row follow the vectorscope's picture.
    void PositionMeters();

    Impl& GetImpl() const { return *impl_; }

private:
    void BuildPanes();
    void BuildVectorscopeModeButtons();
    void BuildWidthSliders();
    void BuildStereoizerPanel();
    void LayoutPanels();

    std::unique_ptr<Impl> impl_;
};

}  // namespace UI
