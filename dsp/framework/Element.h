#pragma once

#include <cstdint>
#include <map>
#include <span>

#include <boost/any.hpp>
#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Signal.h"
#include "dsp/layouts/ChannelConfig.h"
#include "dsp/framework/ElementParam.h"
#include "dsp/framework/ElementParamValue.h"

namespace Controller {
class BoolParam;
class ControllerSet;
class EnumParam;
}  // namespace Controller

namespace DSP {

class DSPCommand;
class ElementParamData;
class RegionRenderSource;

// What the rest of the system sees of a processing element: the transform, the chain, the DSP set
// and the state writer talk to elements only through this interface. ElementImpl is its one
// implementation of the common machinery.
class Element : private boost::noncopyable {
public:
    using KeyValues = std::map<String, boost::any>;
    using KeyValueObjects = std::map<String, Controller::KVCObject*>;

    Element() = default;
    // Emits the destroyed signal before the maps go.
    virtual ~Element();

    virtual String GetName() const = 0;
    virtual bool HasInput() const = 0;
    virtual bool HasOutput() const = 0;
    // [ui-thread] Completes the commands whose locked step ran; see ElementImpl.
    virtual void DrainCommands() = 0;
    virtual unsigned GetNumChildren() const = 0;
    // Null for an index past the end.
    virtual Element* GetChild(unsigned index) = 0;
    virtual const Element* GetChild(unsigned index) const = 0;
    virtual bool AcceptsSetup(float sampleRate, ChannelConfig config) = 0;
    // [ui-thread, while not processed] A new format, for elements that accept it.
    virtual void Setup(float sampleRate, ChannelConfig config) = 0;
    virtual float GetSampleRate() const = 0;
    virtual ChannelConfig GetChannelConfig() const = 0;
    virtual unsigned GetNumChannels() const = 0;
    // [any-thread] Samples of delay; mode 1 asks for the chain being edited, 0 for the running one.
    virtual unsigned GetLatency(int mode) = 0;
    virtual unsigned GetMaxLatency() = 0;
    virtual unsigned GetTailLength(int mode) = 0;
    // Frames; 0 means no preference.
    virtual unsigned GetPreferredBlockSize() = 0;
    virtual void SetTag(int tag) = 0;
    virtual int GetTag() const = 0;
    virtual unsigned GetNumInputs() const = 0;
    virtual int GetParamVersion() = 0;
    // [ui-thread] Nested; only the outermost pair reaches the hooks and the children.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual bool HasExtraBytes() = 0;
    virtual unsigned GetExtraBytesSize() = 0;
    virtual void WriteDefaultExtraBytes(std::span<uint8_t> buffer) = 0;
    virtual unsigned GetDefaultExtraBytesSize() = 0;
    virtual void WriteExtraBytes(std::span<uint8_t> buffer) = 0;
    virtual void ReadExtraBytes(std::span<const uint8_t> buffer) = 0;
    // Null unless the element has bands.
    virtual String GetNumBandsParamName() = 0;
    virtual String GetCrossoverParamName(unsigned band) = 0;
    // [processing-thread]
    virtual void Reset() = 0;
    // [processing-thread] In place; input 0.
    virtual void Process(unsigned frames, float* const* channels) = 0;
    // [processing-thread] In place; one of the element's inputs (0: its main input).
    virtual void ProcessInput(unsigned input, unsigned frames, float* const* channels) = 0;
    // [any-thread, the offline render's] Renders the source's region offline through the element; false when the
    // region is missing or empty, a piece cannot be rendered, the source refuses, or it is
    // cancelled. Real-time processing of the host goes on meanwhile.
    virtual bool ProcessRegion(RegionRenderSource& source, int argument) = 0;
    // [ui-thread] Takes ownership; false when the command could not be queued (it is then gone).
    virtual bool PostCommand(DSPCommand* command) = 0;
    // [ui-thread] The host cancelled a tracked command of this element while re-preparing.
    virtual void FinishCancelledCommand(DSPCommand* command) = 0;
    virtual bool IsActive(int mode) = 0;
    KeyValues GetKeyValues() const { return keyValues_; }
    KeyValueObjects& GetKeyValueObjects() { return keyValueObjects_; }
    virtual void SetCrossfadeEnabled(bool enabled) = 0;
    virtual void OnProcessedAudio(unsigned frames, float* const* channels) = 0;
    virtual void OnDryAudio(unsigned frames, float* const* channels) = 0;
    virtual void ForceReset() = 0;

    Signal<>& GetDestroyedSignal() { return destroyed_; }

    // ---- parameters ----
    // An element without a parameter registry has no parameters; the registry supplies the map,
    // the controller set and the dispatch pass.

    // Walks the parameters by type (ElementParamVisitor.h).
    class ParamVisitor;

    // [ui-thread] The parameters by name.
    virtual const ElementParamMap& GetParams() const { return noParams_; }
    virtual ElementParamMap& GetParams() { return noParams_; }
    // [ui-thread, for the UI side] The named parameter's value on that side, tagged with its kind; float
    // 0 for a name that no parameter has.
    virtual ElementParamValue GetParamValue(unsigned int side, const String& name) const;
    // [ui-thread] The editor's controllers of the parameters.
    virtual Controller::ControllerSet& GetControllerSet();
    virtual unsigned GetNumParams() const { return 0; }
    // [ui-thread, for the UI side] Sets the named parameter when the value has its kind; otherwise
    // nothing.
    virtual void SetParamValue(unsigned int side, const String& name, const ElementParamValue& value);
    // [ui-thread, or the constructor's thread] The named parameter's info record; a default record for a
    // name that no parameter has.
    virtual ElementParamInfo& GetParamInfo(const String& name);
    // [ui-thread] Pulls the processing side's changes into the UI copies.
    virtual void DispatchParamChanges() {}
    // [ui-thread] A stored record of another parameter version is brought up to this one.
    virtual void UpgradeParams(ElementParamData& data);

    // [ui-thread] A copy of the named entry; an empty float handle for a name that no parameter has.
    ElementParamVariant FindParam(const String& name);
    ElementParamVariant FindParamConst(const String& name) const;
    // [ui-thread, for the UI side] The value when the named parameter has that type, otherwise 0 (false).
    float GetFloatValue(unsigned int side, const String& name) const;
    bool GetBoolValue(unsigned int side, const String& name) const;
    unsigned int GetEnumValue(unsigned int side, const String& name) const;
    // [ui-thread] From the controller set; null when there is no such parameter of that type.
    Controller::BoolParam* GetBoolController(const String& name);
    Controller::EnumParam* GetEnumController(const String& name);

protected:
    KeyValues& GetKeyValueMap() { return keyValues_; }

private:
    ElementParamMap noParams_;
    Signal<> destroyed_;
    KeyValues keyValues_;
    KeyValueObjects keyValueObjects_;
};

}  // namespace DSP
