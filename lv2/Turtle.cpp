/*
 * Writes the bundle's manifest and plug-in description as Turtle text. DescribeBundle builds both:
 * the manifest names the binaries and points to the description file, which holds the metadata,
 * the fixed ports, one port per entry of ControlPorts and the editor's features. Names and labels
 * pass through TurtleString and the control ports' values through TurtleNumber, so that they stay
 * valid literals. The port helpers write a bracketed block without a separator, and DescribeBundle
 * puts the commas between them.
 */
#include "lv2/Turtle.h"

#include <cstdio>
#include <sstream>

#include "lv2/PortLayout.h"

namespace Lv2Bridge {

namespace {

// These serve the description file only; the manifest declares its own three. A prefixed name used
// below must have its prefix here, or the file does not parse.
constexpr const char* kPrefixes = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix log:   <http://lv2plug.in/ns/ext/log#> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix opts:  <http://lv2plug.in/ns/ext/options#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .
@prefix work:  <http://lv2plug.in/ns/ext/worker#> .

)";

// The minor and micro version from a version text "2.0.0" (the major is the URI's).
void VersionParts(const std::string& text, int& minor, int& micro)
{
    // The major number is read only to get past it. sscanf leaves fields it does not reach
    // untouched, so the zeros set here stand for missing parts: "2.1" gives minor 1 and micro 0.
    int major = 0;
    minor = 0;
    micro = 0;
    std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &micro);
}

// The last property carries no ";" and the block ends without a newline, so the caller can follow
// it with either a comma or the final full stop.
void AudioPort(std::ostream& out, uint32_t index, bool input, const char* symbol, const char* name)
{
    out << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n        lv2:symbol " << TurtleString(symbol) << " ;\n"
        << "        lv2:name " << TurtleString(name) << "\n    ]";
}

void ControlPortText(std::ostream& out, const ControlPort& port)
{
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << port.index << " ;\n        lv2:symbol " << TurtleString(port.symbol) << " ;\n"
        << "        lv2:name " << TurtleString(port.name) << " ;\n";
    if (port.enables)
        out << "        lv2:designation lv2:enabled ;\n";
    // The order matters: ControlPorts sets integer on every enumeration too, so testing integer
    // first would lose the lv2:enumeration property.
    if (port.toggled)
        out << "        lv2:portProperty lv2:toggled ;\n";
    else if (port.enumeration)
        out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
    else if (port.integer)
        out << "        lv2:portProperty lv2:integer ;\n";
    // The unit is pasted in as a local name, "pc" giving units:pc, so it must be one that the LV2
    // units vocabulary defines.
    if (!port.unit.empty())
        out << "        units:unit units:" << port.unit << " ;\n";
    // Labels count up from the minimum in steps of one: with minimum 0, three labels get the
    // values 0.0, 1.0 and 2.0. Ports without labels write nothing here.
    for (size_t i = 0; i < port.labels.size(); ++i) {
        out << "        lv2:scalePoint [ rdfs:label " << TurtleString(port.labels[i]) << " ; rdf:value "
            << TurtleNumber(port.minimum + static_cast<float>(i)) << " ] ;\n";
    }
    out << "        lv2:default " << TurtleNumber(port.defaultValue) << " ;\n"
        << "        lv2:minimum " << TurtleNumber(port.minimum) << " ;\n"
        << "        lv2:maximum " << TurtleNumber(port.maximum) << "\n    ]";
}

}  // namespace

std::string TurtleString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::string TurtleNumber(float value)
{
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so the text reads back as
    // the same value.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string number = text;
    // A whole number prints without a point, and Turtle would type it as an integer: 6 becomes
    // "6.0". Text with an exponent, such as "1e+10", is already a Turtle double and stays as it
    // is.
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    return number;
}

BundleDescription DescribeBundle(const Host::ProductDescription& product,
                                 const std::vector<Host::ParameterInfo>& parameters)
{
    BundleDescription bundle;
    const std::string plugin = std::string("<") + kPluginUri + ">";
    const std::string editor = std::string("<") + kEditorUri + ">";

    std::ostringstream manifest;
    // The file names are relative references, which resolve against the manifest's own place, so
    // the bundle folder can be moved as a whole.
    manifest << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
             << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
             << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n"
             << plugin << "\n    a lv2:Plugin ;\n    lv2:binary <" << kPluginBinaryFile << "> ;\n"
             << "    rdfs:seeAlso <" << kDescriptionFile << "> .\n\n"
             << editor << "\n    a ui:X11UI ;\n    ui:binary <" << kEditorBinaryFile << "> ;\n"
             << "    rdfs:seeAlso <" << kDescriptionFile << "> .\n";
    bundle.manifest = manifest.str();

    int minor = 0;
    int micro = 0;
    VersionParts(product.versionText, minor, micro);
    std::ostringstream out;
    // The prefixes must come before the first statement that uses them.
    out << kPrefixes;
    out << plugin << "\n    a lv2:Plugin , lv2:SpatialPlugin ;\n"
        << "    doap:name " << TurtleString(product.productNameWithVersion) << " ;\n"
        << "    doap:shortdesc " << TurtleString("Stereo imager") << " ;\n"
        << "    lv2:minorVersion " << minor << " ;\n    lv2:microVersion " << micro << " ;\n"
        << "    lv2:project [\n        a doap:Project ;\n        doap:name " << TurtleString(product.productName)
        << " ;\n        doap:maintainer [ a foaf:Organization ; foaf:name " << TurtleString(product.companyFullName)
        << " ]\n    ] ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log , opts:options ,\n"
        << "        bufsz:boundedBlockLength , work:schedule ;\n"
        << "    lv2:extensionData state:interface , work:interface ;\n"
        << "    ui:ui " << editor << " ;\n"
        << "    lv2:port\n";
    // The fixed ports' symbols are literals here and are also listed as taken in ControlPorts; a
    // symbol changed in one place must change in the other, or a parameter could end up with the
    // same one.
    AudioPort(out, kInLeft, true, "in_l", "Left In");
    out << " , \n";
    AudioPort(out, kInRight, true, "in_r", "Right In");
    out << " , \n";
    AudioPort(out, kOutLeft, false, "out_l", "Left Out");
    out << " , \n";
    AudioPort(out, kOutRight, false, "out_r", "Right Out");
    out << " , \n"
        << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " << kLatency << " ;\n"
        << "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
        << "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
        << "        units:unit units:frame ;\n        lv2:minimum 0 ;\n        lv2:maximum 192000\n    ]";
    // Each separator is written ahead of its port, so the list closes correctly even when there
    // are no parameters.
    for (const ControlPort& port : ControlPorts(parameters)) {
        out << " , \n";
        ControlPortText(out, port);
    }
    // The full stop ends the plug-in's statement before the editor's begins. Instance access is
    // written as a full URI because the prefixes above do not cover it.
    out << " .\n\n"
        << editor << "\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
    bundle.plugin = out.str();
    return bundle;
}

}  // namespace Lv2Bridge
