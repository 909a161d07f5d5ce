#pragma once

#include "QxBase/Util/String.h"
#include "dsp/framework/Element.h"
#include "dsp/meter/MeterResultDelegate.h"

namespace DSP {

// [ui-thread, while the owner is built] Publishes a child's meter result streams in its owner
// as well, under the same names, so that key paths through the owner ("Stereo Imager.<stream>")
// find the streams of the meters it holds. The streams stay the child's; only what the child
// publishes as a result stream is taken. With a name, only that stream. A prefix goes before
// each name ("Phase." puts the child's "Correlation" at "<owner>.Phase.Correlation").
inline void PublishChildResultStreams(Element::KeyValues& values, Element::KeyValueObjects& objects, Element& child,
                                      const String& only = String(), const String& prefix = String())
{
    const Element::KeyValues childValues = child.GetKeyValues();
    for (const auto& [name, object] : child.GetKeyValueObjects()) {
        if (dynamic_cast<Meter::MeterResultDelegateBase*>(object) == nullptr)
            continue;
        if (!only.IsNull() && name != only)
            continue;
        const auto value = childValues.find(name);
        if (value == childValues.end())
            continue;
        const String key = prefix.IsNull() ? name : prefix + name;
        values[key] = value->second;
        objects[key] = object;
    }
}

}  // namespace DSP
