/*
 * Turns calls that draw an image, part of an image or a bitmap into lines of text in the inherited
 * shapes list, so that a test can compare what was painted, and in which order, with plain
 * strings. The three overrides differ in the words they put first and end in Record, which owns
 * the line's format.
 */
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/RecordingDrawContext.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace TestSupport {

// The shape recorder that also writes one line per image or bitmap drawn: "image <name> <source
// left,right top,bottom> at x,y a<alpha>", "part <name> ...", "bits <w>x<h> ...".
class ImageDrawRecorder : public TestSupport::RecordingDrawContext {
public:
    void DrawImagePart(UI::Image& image, const UI::Rect& source, const UI::Point& at, uint8_t alpha) override
    {
        Record(std::string("part ") + image.GetName().CString(), source, at, alpha);
    }
    void DrawImage(UI::Image& image, const UI::Point& at, uint8_t alpha) override
    {
        // Rect edges are inclusive, hence the minus one: a 120 x 8 image is written as 0,119 0,7,
        // both x edges before both y edges.
        const UI::Size size = image.GetSize1x();
        Record(std::string("image ") + image.GetName().CString(), UI::Rect(0, size.width - 1, 0, size.height - 1), at,
               alpha);
    }
    void DrawBits(const UI::DIBits& bits, const UI::Rect& source, const UI::Point& at, uint8_t alpha) override
    {
        Record("bits " + std::to_string(bits.width) + "x" + std::to_string(bits.height), source, at, alpha);
    }

private:
    void Record(const std::string& what, const UI::Rect& source, const UI::Point& at, uint8_t alpha)
    {
        shapes.push_back(what + " " + std::to_string(source.x1) + "," + std::to_string(source.x2) + " " +
                         std::to_string(source.y1) + "," + std::to_string(source.y2) + " at " + std::to_string(at.x) +
                         "," + std::to_string(at.y) + " a" + std::to_string(alpha));
    }
};

}  // namespace TestSupport
