#include "ui/canvas/LayoutPropertyReader.h"

#include <algorithm>

namespace UI {

DeferredSignalEmit ReadLayoutProperty(Util::PropertyHolder& holder, const Util::PropertySerializer& serializer,
                                      const Util::StyleSheet* sheet, const String& name, const String& typeName,
                                      const String& writtenText)
{
    const String resolved = sheet != nullptr ? sheet->ResolveValue(writtenText).value : writtenText;
    DeferredSignalEmit emit = serializer.DeserializeProperty(holder, name, typeName, resolved);
    if (resolved.Bytes() != writtenText.Bytes())
        holder.SetPropertySourceText(name, writtenText);
    if (name == Util::PropertyHolder::kClassPropertyName) {
        std::vector<String> classes = SplitString(' ', resolved.Simplified());
        for (const String& className : classes)
            holder.ApplyStyleClass(className);
    }
    return emit;
}

void EmitInDeclarationOrder(std::vector<DeferredSignalEmit>& emits)
{
    std::stable_sort(emits.begin(), emits.end(), [](const DeferredSignalEmit& a, const DeferredSignalEmit& b) {
        return a.GetOrder() < b.GetOrder();
    });
    for (DeferredSignalEmit& emit : emits)
        emit.Emit();
    emits.clear();
}

}  // namespace UI
