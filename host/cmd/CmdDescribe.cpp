// velmora-host describe BUNDLE [--json]: what the bundle tells a host about
// its effect, and the host parameters of an instance.

#include <cstdio>
#include <memory>
#include <string>

#include "HostBundle.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostJson.h"
#include "aax/AAX_CString.h"
#include "aax/AAX_Properties.h"
#include "cmd/Commands.h"

namespace vhost {
namespace {

// Implements the describe command, which loads a plug-in bundle and prints what it declares, as
// text or as JSON. The declared part (names, version, effects, components, nodes, properties) is
// read straight from the bundle's plug-in record. The host parameters are not in that record, so a
// plug-in instance is created for a moment and asked for them. The command parses its options,
// loads the bundle, collects the parameter rows and only then hands both to one of two printers.
// The printers walk the same record in the same nesting, so a newly described field usually needs
// adding to each.
struct DescribeOptions
{
  std::string bundle;
  bool json = false;
};

// Pads to eight upper-case digits, so 48000 becomes 0x0000BB80. The longest result takes 11 bytes
// with its terminator, which fits the buffer.
std::string Hex(uint32_t value)
{
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", value);
  return buf;
}

// Splits the packed number into a 16-bit major part and two 8-bit parts: 0x00010203 gives "1.2.3",
// and 0x01020304 gives "258.3.4" because the major part takes the whole upper half.
std::string VersionText(uint32_t version)
{
  return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

// The returned words are also the "kind" values in the JSON output, so rewording one changes what
// JSON readers see.
const char* NodeKindName(AAX_ENodeKind kind)
{
  // With no default label, a compiler can warn when a new enumerator is not handled; a value
  // outside the cases falls through to "?".
  switch (kind)
  {
    case AAX_ENodeKind::AudioIn: return "audio input";
    case AAX_ENodeKind::AudioOut: return "audio output";
    case AAX_ENodeKind::AudioBufferLength: return "buffer length";
    case AAX_ENodeKind::SideChainIn: return "side-chain input";
    case AAX_ENodeKind::AuxOutputStem: return "auxiliary output";
    case AAX_ENodeKind::Meters: return "meters";
    case AAX_ENodeKind::MIDINode: return "MIDI node";
    case AAX_ENodeKind::PrivateData: return "private data";
  }
  return "?";
}

const char* MIDINodeTypeName(AAX_EMIDINodeType type)
{
  switch (type)
  {
    case AAX_eMIDINodeType_LocalInput: return "input";
    case AAX_eMIDINodeType_LocalOutput: return "output";
    case AAX_eMIDINodeType_Global: return "global";
    case AAX_eMIDINodeType_Transport: return "transport";
  }
  return "?";
}

// Holds its own copies of the strings, so rows stay valid after the instance they were read from
// is gone.
struct ParameterRow
{
  std::string id, name, display;
  double defaultNormalized, defaultValue;
  int32_t steps;
};

// Builds a temporary instance, queries each parameter by index and returns the rows in the
// plug-in's own order. The instance is destroyed on return. Parameters come from the bundle's
// Effect() alone, which is why both printers show them as one list after the effects.
std::vector<ParameterRow> ReadParameters(const std::shared_ptr<HostBundle>& bundle)
{
  // The stereo component is the one a describe instance is made for; both
  // share the same parameters.
  if (bundle->Effect().mComponents.empty())
    throw HostError(bundle->Path() + ": the effect describes no component");
  // The pick is by position: the last component described sets the channel count. The check above
  // must come first, since back() on an empty vector is undefined.
  const int channels = ComponentInputChannels(bundle->Effect().mComponents.back());
  HostInstance instance(bundle, channels, 48000.0);
  AAX_IEffectParameters* plugin = instance.Interface();
  std::vector<ParameterRow> rows;
  // Starting from zero means that the loop is skipped if the call leaves the count unwritten.
  int32_t count = 0;
  plugin->GetNumberOfParameters(&count);
  for (int32_t i = 0; i < count; ++i)
  {
    AAX_CString id, name, display;
    // The index is used only to get the ID; the calls after this one look the parameter up by that
    // ID, so this must run first.
    plugin->GetParameterIDFromIndex(i, &id);
    plugin->GetParameterName(id.Get(), &name);
    // The zeros and the empty display are what gets reported for a value that a later call does
    // not write.
    ParameterRow row{id.StdString(), name.StdString(), "", 0.0, 0.0, 0};
    // The normalised default has to be fetched before the next two calls, which convert it to the
    // real value and to the display text.
    plugin->GetParameterDefaultNormalizedValue(id.Get(), &row.defaultNormalized);
    plugin->GetParameterValueFromNormalized(id.Get(), row.defaultNormalized, &row.defaultValue);
    plugin->GetParameterStringFromValue(id.Get(), row.defaultNormalized, &display, 0);
    plugin->GetParameterNumberOfSteps(id.Get(), &row.steps);
    row.display = display.StdString();
    rows.push_back(row);
  }
  return rows;
}

// The format without a stem is named in words; for the others the channel count is derived from
// the format code itself.
std::string StemText(uint32_t format)
{
  if (format == AAX_eStemFormat_None)
    return Hex(format) + " (none)";
  return Hex(format) + " (" + std::to_string(AAX_STEM_FORMAT_CHANNEL_COUNT(format)) + " ch)";
}

// Writes line by line as it walks the record. Lines for optional data, such as the identifier or a
// stem format, are left out when the data is absent.
void PrintText(const HostBundle& bundle, const std::vector<ParameterRow>& parameters)
{
  const AAX_SPluginRecord& plugin = bundle.Plugin();
  std::printf("bundle:        %s\n", bundle.Path().c_str());
  if (!bundle.Identifier().empty())
    std::printf("identifier:    %s\n", bundle.Identifier().c_str());
  std::printf("manufacturer:  %s\n", plugin.mManufacturerName.c_str());
  for (const auto& name : plugin.mPackageNames)
    std::printf("package name:  %s\n", name.c_str());
  std::printf("version:       %s (%s)\n", VersionText(plugin.mPackageVersion).c_str(),
              Hex(plugin.mPackageVersion).c_str());
  for (const auto& effect : plugin.mEffects)
  {
    std::printf("effect:        %s\n", effect.mEffectID.c_str());
    for (const auto& name : effect.mNames)
      std::printf("  name:        %s\n", name.c_str());
    for (uint32_t category : effect.mCategories)
      std::printf("  category:    %s\n", Hex(category).c_str());
    // Only the presence of each factory pointer is tested; neither factory is called here.
    std::printf("  factories:   effect parameters %s, editor %s\n",
                effect.ProcPtr(kAAX_ProcPtrID_Create_EffectParameters) ? "yes" : "no",
                effect.ProcPtr(kAAX_ProcPtrID_Create_EffectGUI) ? "yes" : "no");
    for (size_t c = 0; c < effect.mComponents.size(); ++c)
    {
      const auto& component = effect.mComponents[c];
      std::printf("  component %zu:\n", c + 1);
      // First pass over the procedures: a short summary of the stem formats and type codes. The
      // complete property list follows in a second pass, after the nodes.
      for (const auto& proc : component.mProcessProcs)
      {
        // Shared by the four lookups below, so it may be read only inside the branch whose lookup
        // returned true; otherwise it can still hold the previous property's value.
        AAX_CPropertyValue value = 0;
        if (proc.Property(AAX_eProperty_InputStemFormat, &value))
          std::printf("    input stem format:  %s\n", StemText(static_cast<uint32_t>(value)).c_str());
        if (proc.Property(AAX_eProperty_OutputStemFormat, &value))
          std::printf("    output stem format: %s\n", StemText(static_cast<uint32_t>(value)).c_str());
        if (proc.Property(AAX_eProperty_PlugInID_Native, &value))
          std::printf("    native type:        '%s' %s\n", FourCCText(static_cast<uint32_t>(value)).c_str(),
                      Hex(static_cast<uint32_t>(value)).c_str());
        if (proc.Property(AAX_eProperty_PlugInID_AudioSuite, &value))
          std::printf("    offline type:       '%s' %s\n", FourCCText(static_cast<uint32_t>(value)).c_str(),
                      Hex(static_cast<uint32_t>(value)).c_str());
      }
      for (const auto& node : component.mNodes)
      {
        std::printf("    node: %s", NodeKindName(node.mKind));
        // The extra details depend on the kind, and the line is ended only after these checks, so
        // each node stays on one line.
        if (node.mKind == AAX_ENodeKind::MIDINode)
          std::printf(" (%s) \"%s\" mask 0x%X", MIDINodeTypeName(node.mMIDINodeType), node.mName.c_str(),
                      node.mChannelMask);
        if (node.mKind == AAX_ENodeKind::AuxOutputStem)
          std::printf(" \"%s\" %s", node.mName.c_str(), StemText(node.mStemFormat).c_str());
        if (node.mKind == AAX_ENodeKind::Meters)
          std::printf(" x%zu", node.mMeterIDs.size());
        std::printf("\n");
      }
      for (const auto& proc : component.mProcessProcs)
      {
        std::printf("    native render procedure, properties:\n");
        for (const auto& property : proc.mProperties)
        {
          // Can be null for an ID without a known name; the print below then substitutes an empty
          // string, as passing null to %s is undefined.
          const char* name = AAX_PropertyName(property.mID);
          // These four properties hold four-character codes, so they are shown as quoted
          // characters; the rest are shown in decimal. The hexadecimal form is printed for both.
          const bool code = property.mID == AAX_eProperty_ManufacturerID || property.mID == AAX_eProperty_ProductID ||
                            property.mID == AAX_eProperty_PlugInID_Native ||
                            property.mID == AAX_eProperty_PlugInID_AudioSuite;
          const std::string shown =
            code ? "'" + FourCCText(static_cast<uint32_t>(property.mValue)) + "'" : std::to_string(property.mValue);
          std::printf("      %3d %-28s %s (%s)\n", static_cast<int>(property.mID), name ? name : "",
                      Hex(static_cast<uint32_t>(property.mValue)).c_str(), shown.c_str());
        }
      }
    }
  }
  std::printf("host parameters:\n");
  // The step count is not printed here; it appears only in the JSON output.
  for (const auto& row : parameters)
    std::printf("  %-12s %-14s default %-8g (normalised %.6g) shown as \"%s\"\n", row.id.c_str(), row.name.c_str(),
                row.defaultValue, row.defaultNormalized, row.display.c_str());
  for (const auto& report : bundle.AssertionReports())
    std::printf("assertion report: %s\n", report.c_str());
}

// Builds the whole document in memory and prints it once at the end. Each Begin call needs its
// matching End in the right order, including those inside the loops, or the nesting breaks. Unlike
// the text form, an empty identifier is still written, and assertion reports are not included.
void PrintJson(const HostBundle& bundle, const std::vector<ParameterRow>& parameters)
{
  const AAX_SPluginRecord& plugin = bundle.Plugin();
  JsonWriter json;
  json.BeginObject();
  json.String("bundle", bundle.Path()).String("identifier", bundle.Identifier());
  json.String("manufacturer", plugin.mManufacturerName);
  json.BeginArray("packageNames");
  // Array elements have no key, hence the null name here and in the similar loops below.
  for (const auto& name : plugin.mPackageNames)
    json.String(nullptr, name);
  json.EndArray();
  json.Integer("version", plugin.mPackageVersion).String("versionText", VersionText(plugin.mPackageVersion));
  json.BeginArray("effects");
  for (const auto& effect : plugin.mEffects)
  {
    json.BeginObject().String("id", effect.mEffectID);
    json.BeginArray("names");
    for (const auto& name : effect.mNames)
      json.String(nullptr, name);
    json.EndArray().BeginArray("categories");
    for (uint32_t category : effect.mCategories)
      json.Integer(nullptr, category);
    json.EndArray();
    json.Bool("effectParametersFactory", effect.ProcPtr(kAAX_ProcPtrID_Create_EffectParameters) != nullptr);
    json.Bool("editorFactory", effect.ProcPtr(kAAX_ProcPtrID_Create_EffectGUI) != nullptr);
    json.BeginArray("components");
    for (const auto& component : effect.mComponents)
    {
      json.BeginObject().BeginArray("nodes");
      for (const auto& node : component.mNodes)
      {
        json.BeginObject().String("kind", NodeKindName(node.mKind)).Integer("field", node.mFieldIndex);
        if (node.mKind == AAX_ENodeKind::MIDINode)
          json.String("midiType", MIDINodeTypeName(node.mMIDINodeType))
            .String("name", node.mName)
            .Integer("mask", node.mChannelMask);
        if (node.mKind == AAX_ENodeKind::AuxOutputStem)
          json.String("name", node.mName).Integer("stemFormat", node.mStemFormat);
        // Gives the number of meters, not their IDs.
        if (node.mKind == AAX_ENodeKind::Meters)
          json.Integer("meters", static_cast<int64_t>(node.mMeterIDs.size()));
        json.EndObject();
      }
      json.EndArray().BeginArray("processProcs");
      for (const auto& proc : component.mProcessProcs)
      {
        json.BeginObject().BeginObject("properties");
        // Keys are the numeric property IDs as text, not their names. The cast makes values
        // unsigned, so a stored -1 is written as 4294967295.
        for (const auto& property : proc.mProperties)
          json.Integer(std::to_string(property.mID).c_str(), static_cast<uint32_t>(property.mValue));
        json.EndObject().EndObject();
      }
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
  json.BeginArray("hostParameters");
  for (const auto& row : parameters)
    json.BeginObject()
      .String("id", row.id)
      .String("name", row.name)
      .Number("default", row.defaultValue)
      .Number("defaultNormalized", row.defaultNormalized)
      .String("defaultDisplay", row.display)
      .Integer("steps", row.steps)
      .EndObject();
  json.EndArray();
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

} // namespace

CommandInfo DescribeCommand()
{
  return CommandInfo{"describe", "Show what a bundle describes: effect, components and host parameters",
                     [](CLI::App& sub) -> CommandRun {
                       // The parser keeps references to these fields and fills them after this
                       // setup function has returned. Shared ownership with the returned function
                       // keeps them alive, so they must not become locals captured by reference.
                       auto options = std::make_shared<DescribeOptions>();
                       sub.add_option("bundle", options->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
                       sub.add_flag("--json", options->json, "Write the same as JSON");
                       return [options] {
                         auto bundle = HostBundle::Load(options->bundle);
                         // Runs before either printer, so a bundle without components ends in an
                         // exception with no partial description printed.
                         const auto parameters = ReadParameters(bundle);
                         if (options->json)
                           PrintJson(*bundle, parameters);
                         else
                           PrintText(*bundle, parameters);
                         // Reached only on success; the errors thrown above pass through to the
                         // caller.
                         return 0;
                       };
                     }};
}

} // namespace vhost
