#pragma once

#include "QxBase/Util/String.h"
#include "dsp/framework/ElementParam.h"

namespace Util {
class ConfigFile;
}

namespace DSP {

// Where one registry-kept parameter (info kind 1) lives: its element's name (the element's key in
// the DSP set), its own name and the product's settings store.
struct RegistryParamContext {
    String elementName;
    String paramName;
    Util::ConfigFile& store;
};

// [any-thread] "Params.<element>.<type>.<parameter>", with every '/' and '\' turned into '-' so
// that the settings store keeps it as one value instead of reaching into sub-keys. The names are
// put in as they are: a '%' in them is kept, never read as a placeholder. Type names are "Float",
// "Bool" and "Enum".
String MakeRegistryParamKey(const String& elementName, const String& paramName, const String& typeName);

// [ui-thread] Stores the parameter's UI-side value when its info kind is 1; other parameters are
// left alone. Floats as 4 binary bytes, bools and enumeration indices as DWORDs.
void WriteRegistryParam(const RegistryParamContext& context, const ElementParamVariant& param);
// [ui-thread] Sets the stored value (the parameter's default when there is none) on the UI side of
// a kind-1 parameter, which forwards it to the processing side. The parameter has the last word on
// what it accepts: it clamps to its range and refuses NaN.
void ReadRegistryParam(const RegistryParamContext& context, const ElementParamVariant& param);

}  // namespace DSP
