/*
 * Answers a debug request by switching on the block's operation: it reads the transform's element
 * map, installs the transform's reset callback, or sets debug drawing through the UI functions. A
 * null transform counts as zero elements and still allows the drawing operations. A caller lists
 * the elements by asking for the count first, then sending that count back with an index.
 */
#include "plugin/DebugControl.h"

#include <iterator>

#include "QxBase/Util/CriticalSection.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "plugin/PluginCore.h"
#include "protocol/HostProtocol.h"
#include "ui/graphics/HotDraw.h"

int32_t AnswerDebugControl(HostProtocol::DebugControlBlock& block, DSP::TransformBase* transform,
                           Atomic::CriticalSection& processingLock)
{
    const DSP::DSPSetBase::ElementMap* elements =
        transform != nullptr ? &transform->GetDSPSet().GetElements() : nullptr;
    const uint32_t size = elements != nullptr ? static_cast<uint32_t>(elements->size()) : 0;
    switch (block.operation) {
    case HostProtocol::kDebugElementCount:
        block.count = size;
        return HostProtocol::kDone;
    case HostProtocol::kDebugElement: {
        // Count and index must match the map the caller asked about before.
        if (elements == nullptr || block.count != size || block.index >= size)
            return HostProtocol::kOutOfRange;
        // The map has no random access, so this steps from the start; the range check above keeps
        // it short of end(). With 3 elements the indices 0 to 2 are answered, in map order.
        const auto element = std::next(elements->begin(), block.index);
        CopyTextToHost(element->first, block.name, sizeof block.name);
        // A plain pointer: the map's smart pointer keeps its hold, and the block gains no share in
        // the element's life.
        block.element = element->second.get();
        return HostProtocol::kDone;
    }
    case HostProtocol::kDebugResetCallback: {
        if (transform == nullptr)
            return HostProtocol::kOutOfRange;
        // The element reset reads the callback under the processing section (selectors 21 and
        // 22); this selector takes no lock of its own.
        const Atomic::CriticalSection::ScopedLock processing(processingLock);
        transform->SetResetCallback(block.resetCallback, block.resetContext, block.fullClear != 0);
        return HostProtocol::kDone;
    }
    case HostProtocol::kDebugHotDrawMode:
        UI::SetHotDrawMode(static_cast<uint8_t>(block.hotDrawMode));
        return HostProtocol::kDone;
    case HostProtocol::kDebugTextOnly:
        UI::SetOperationHighlight(block.textOnly != 0);
        return HostProtocol::kDone;
    case HostProtocol::kDebugDrawCallback:
        UI::SetTextDrawHook(block.drawCallback, block.drawContext);
        return HostProtocol::kDone;
    default:
        return HostProtocol::kOutOfRange;
    }
}
