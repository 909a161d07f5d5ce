/*
 * Checks the viewer that lists a host's transport record as twelve lines of text. A test changes
 * fields of a full record, sends it with a block and ticks, and then compares the text and alpha
 * of the lines; Process() must come before Tick(), since the tick is what refreshes the texts.
 * Values that are left out or cannot be shown leave a dimmed label, while the transport state line
 * stays at full alpha. The remaining tests cover the formatter called directly, the refresh while
 * the dialog is hidden, and the layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "dsp/framework/HostTransport.h"
#include "tests/views/options/HostDialogFixture.h"
#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "views/options/HostSyncViewer.h"

namespace {

using OptionsTest::FullRecord;
using UI::Dialog::HostSyncViewer;
using UI::Dialog::HostSyncViewerBase;

// Adds one viewer, already shown as a page, to the shared dialog fixture. It has to be shown,
// because the refresh does not run while it is hidden.
class HostSyncViewerTest : public OptionsTest::HostDialogTest {
protected:
    HostSyncViewerTest()
    {
        viewer_ = new HostSyncViewer(frame_.get(), plugin_.get());
        OptionsTest::ShowAsPage(*viewer_);
    }
    std::string Line(size_t index) const { return viewer_->GetLines()[index]->GetText().Bytes(); }
    uint8_t Alpha(size_t index) const { return viewer_->GetLines()[index]->GetOwnAlpha(); }
    void ExpectNoTransport() const
    {
        const char* const labels[] = {"Tempo:",
                                      "Transport state: Unknown",
                                      "Time signature:",
                                      "Absolute pos:",
                                      "Measure pos:",
                                      "Samples to next beat:",
                                      "Samples to next bar:",
                                      "Looping:",
                                      "Loop start:",
                                      "Loop end:",
                                      "Position (samples):",
                                      "Position (ticks):"};
        for (size_t i = 0; i < HostSyncViewerBase::kLineCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Line(i), labels[i]);
            EXPECT_EQ(Alpha(i), i == 1 ? 255 : 150);
        }
    }

    HostSyncViewer* viewer_ = nullptr;
};

TEST_F(HostSyncViewerTest, EachLineShowsTheValueTheHostSentAtFullAlpha)
{
    const HostProtocol::TransportBlock record = FullRecord();
    Process(256, &record);
    Tick();
    // The numbers agree with each other: at 120 beats a minute and 44100 Hz, 88200 samples are 2
    // seconds, which is 4 beats, and 1920 ticks make 480 for each of them.
    const char* const expected[] = {"Tempo: 120.000",
                                    "Transport state: Playing",
                                    "Time signature: 6/8",
                                    "Absolute pos: 4.0000",
                                    "Measure pos: 2.0000",
                                    "Samples to next beat: 300.5",
                                    "Samples to next bar: 9000.0",
                                    "Looping: no",
                                    "Loop start: 4.0000",
                                    "Loop end: 8.0000",
                                    "Position (samples): 88200",
                                    "Position (ticks): 1920.0000"};
    for (size_t i = 0; i < HostSyncViewerBase::kLineCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Line(i), expected[i]);
        EXPECT_EQ(Alpha(i), 255);
    }
}

TEST_F(HostSyncViewerTest, LinesTheHostLeavesOutShowOnlyTheirDimmedLabel)
{
    // One change to an otherwise full record and the single line it should affect. The lambdas
    // capture nothing, so they convert to the plain function pointer held here.
    struct Case {
        const char* what;
        void (*change)(HostProtocol::TransportBlock&);
        size_t line;
        const char* text;
        uint8_t alpha;
    };
    // The numeric limits are exact. A position of 2^63 is one more than the largest 64-bit integer
    // and is left out, while -2^63 is the smallest and still prints. The largest tick value, 2^63
    // - 1, has no exact double and rounds up, which is why its text ends in 5808 and not 5807. A
    // loop start of 1e300 is far above the largest float, about 3.4e38.
    const Case cases[] = {
        {"tempo 0", [](HostProtocol::TransportBlock& r) { r.tempo = 0.0; }, 0, "Tempo:", 150},
        {"a numerator without denominator", [](HostProtocol::TransportBlock& r) { r.denominator = 0; }, 2,
         "Time signature:", 150},
        {"stopped", [](HostProtocol::TransportBlock& r) { r.state = 1; }, 1, "Transport state: Stopped", 255},
        {"paused", [](HostProtocol::TransportBlock& r) { r.state = 4; }, 1, "Transport state: Paused", 255},
        {"a state the host may not send", [](HostProtocol::TransportBlock& r) { r.state = 9; }, 1,
         "Transport state: Unknown", 255},
        {"pre-roll", [](HostProtocol::TransportBlock& r) { r.samplePosition = -512.0; }, 10, "Position (samples): -512",
         255},
        {"no loop", [](HostProtocol::TransportBlock& r) { r.loopValid = 0; }, 7, "Looping:", 150},
        {"no loop end", [](HostProtocol::TransportBlock& r) { r.loopEndValid = 0; }, 9, "Loop end:", 150},
        {"no ticks", [](HostProtocol::TransportBlock& r) { r.valueAValid = 0; }, 11, "Position (ticks):", 150},
        {"no bar distance", [](HostProtocol::TransportBlock& r) { r.valueDValid = 0; }, 6, "Samples to next bar:", 150},
        // What a broken host may send: right or left out, never a wrapped number.
        {"a negative numerator", [](HostProtocol::TransportBlock& r) { r.numerator = -4; }, 2, "Time signature:", 150},
        {"the lowest numerator", [](HostProtocol::TransportBlock& r) { r.numerator = INT32_MIN; }, 2,
         "Time signature:", 150},
        {"a negative denominator", [](HostProtocol::TransportBlock& r) { r.denominator = -8; }, 2,
         "Time signature:", 150},
        {"the largest signature",
         [](HostProtocol::TransportBlock& r) {
             // Both halves take the largest 32-bit value, so the text shows that neither is cut or
             // turned negative on the way.
             r.numerator = INT32_MAX;
             r.denominator = INT32_MAX;
         },
         2, "Time signature: 2147483647/2147483647", 255},
        {"a NaN tempo", [](HostProtocol::TransportBlock& r) { r.tempo = std::nan(""); }, 0, "Tempo:", 150},
        {"an infinite tempo", [](HostProtocol::TransportBlock& r) { r.tempo = HUGE_VAL; }, 0, "Tempo:", 150},
        {"a negative tempo", [](HostProtocol::TransportBlock& r) { r.tempo = -120.0; }, 0, "Tempo:", 150},
        {"a large tempo", [](HostProtocol::TransportBlock& r) { r.tempo = 1e9; }, 0, "Tempo: 1000000000.000", 255},
        {"a position at 2^63", [](HostProtocol::TransportBlock& r) { r.samplePosition = 9223372036854775808.0; }, 10,
         "Position (samples):", 150},
        {"the lowest position", [](HostProtocol::TransportBlock& r) { r.samplePosition = -9223372036854775808.0; }, 10,
         "Position (samples): -9223372036854775808", 255},
        {"a huge position", [](HostProtocol::TransportBlock& r) { r.samplePosition = 1e300; }, 10,
         "Position (samples):", 150},
        {"a NaN position", [](HostProtocol::TransportBlock& r) { r.samplePosition = std::nan(""); }, 10,
         "Position (samples):", 150},
        {"a NaN beat distance", [](HostProtocol::TransportBlock& r) { r.samplesToNextBeat = std::nan(""); }, 5,
         "Samples to next beat:", 150},
        {"an infinite beat distance", [](HostProtocol::TransportBlock& r) { r.samplesToNextBeat = -HUGE_VAL; }, 5,
         "Samples to next beat:", 150},
        {"a loop start beyond a float", [](HostProtocol::TransportBlock& r) { r.loopStart = 1e300; }, 8,
         "Loop start:", 150},
        {"a NaN loop end", [](HostProtocol::TransportBlock& r) { r.loopEnd = std::nan(""); }, 9, "Loop end:", 150},
        {"the largest ticks", [](HostProtocol::TransportBlock& r) { r.valueA = INT64_MAX; }, 11,
         "Position (ticks): 9223372036854775808.0000", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh record, so a change made for one case cannot reach the
        // next.
        HostProtocol::TransportBlock record = FullRecord();
        c.change(record);
        Process(64, &record);
        Tick();
        EXPECT_EQ(Line(c.line), c.text);
        EXPECT_EQ(Alpha(c.line), c.alpha);
    }
}

TEST_F(HostSyncViewerTest, AStateBeyondTheFourKnownIsAQuestionMark)
{
    // Calls the formatter directly with a state that a block does not deliver: in the table above,
    // a host state of 9 already arrives as "Unknown". The question mark is the formatter's own
    // answer to a number outside its names.
    DSP::HostTransport record;
    record.transportState = 7;
    EXPECT_EQ(HostSyncViewerBase::FormatLines(record, 44100.0)[1].text, String("Transport state: ?"));
}

TEST_F(HostSyncViewerTest, WithoutARecordTheLabelsShowAndBetweenBlocksTheLastRecordStays)
{
    // Shown before the first block.
    Tick();
    // No block has been sent yet, so this is the state with no record.
    ExpectNoTransport();

    const HostProtocol::TransportBlock record = FullRecord();
    // The block is long enough to show a position moved on by mistake: 88200 + 4096 would read
    // 92296.
    Process(4096, &record);
    Tick();
    // A second tick with no block in between must leave the last record on show.
    Tick();
    EXPECT_EQ(Line(0), "Tempo: 120.000");
    EXPECT_EQ(Line(10), "Position (samples): 88200") << "as the host sent it, not moved on by the block";

    // A block without a record.
    Process(64);
    // Unlike a pause between blocks, a block that brings no record clears the lines at the next
    // tick.
    Tick();
    ExpectNoTransport();
}

TEST_F(HostSyncViewerTest, TheRefreshStopsWhileHiddenAndResumesWhenShownAgain)
{
    HostProtocol::TransportBlock record = FullRecord();
    Process(64, &record);
    Tick();
    // Closing hides the viewer and stops its refresh but does not delete it, so the same object is
    // shown again below.
    viewer_->GetCloseButton()->Click();
    EXPECT_FALSE(viewer_->IsVisible());
    EXPECT_FALSE(viewer_->IsRefreshRunning());
    record.tempo = 90.0;
    Process(64, &record);
    // The 90.0 block has been processed, yet the hidden viewer keeps its old text through this
    // tick.
    Tick();
    EXPECT_EQ(Line(0), "Tempo: 120.000");
    OptionsTest::ShowAsPage(*viewer_);
    // No further block is sent after showing; the tick picks up the record that arrived while the
    // viewer was hidden.
    Tick();
    EXPECT_EQ(Line(0), "Tempo: 90.000");
}

TEST_F(HostSyncViewerTest, TheTextsStackUnderTheCaptionAndTheButtonsSitBottomRight)
{
    const HostProtocol::TransportBlock record = FullRecord();
    Process(64, &record);
    Tick();
    // Laid out again once the texts are filled, so the positions below belong to the full lines.
    viewer_->Layout();
    EXPECT_EQ(viewer_->GetBounds().x1, 480);
    EXPECT_EQ(viewer_->GetBounds().y1, 60);
    EXPECT_EQ(viewer_->GetWidth(), 185);
    EXPECT_EQ(viewer_->GetHeight(), 260);
    int32_t top = 39;
    for (UI::Text* line : viewer_->GetLines()) {
        SCOPED_TRACE(line->GetName().Bytes());
        EXPECT_EQ(line->GetBounds().x1, 13);
        EXPECT_EQ(line->GetBounds().y1, top);
        EXPECT_GT(line->GetHeight(), 0);
        top += line->GetHeight() + 2;
    }
    // Child bounds count from the dialog's own corner, not the frame's: the buttons' top of 236
    // leaves 24 of the dialog's height of 260.
    EXPECT_EQ(viewer_->GetCloseButton()->GetBounds().x1, 106);
    EXPECT_EQ(viewer_->GetCloseButton()->GetBounds().y1, 236);
    EXPECT_EQ(viewer_->GetHelpButton()->GetBounds().x1, 160);
    EXPECT_EQ(viewer_->GetHelpButton()->GetBounds().y1, 236);
}

}  // namespace
