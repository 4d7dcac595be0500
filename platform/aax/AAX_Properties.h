/*
 * Numbers the properties that descriptions attach to effects and process procedures, fixes the
 * 32-bit type of their values, and turns a number back into text for listings. Property maps and
 * records store one of these identifiers next to one such value, so a new property needs an
 * enumerator here and a case in the name switch.
 */
#pragma once
// Component property identifiers and their values.

#include <cstdint>

typedef int32_t AAX_CPropertyValue;

// The fixed int32_t base lets the type hold a number that has no enumerator. The values are
// spelled out, so adding an entry does not renumber the others.
enum AAX_EProperty : int32_t
{
  AAX_eProperty_NoID = 0,
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_LatencyContribution = 56,
  AAX_eProperty_CanBypass = 60,
  // Output comes before input here, the reverse of the 51 and 52 pair.
  AAX_eProperty_HybridOutputStemFormat = 90,
  AAX_eProperty_HybridInputStemFormat = 91,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_UsesHostGeneratedGUI = 151,
  AAX_eProperty_Constraint_Location = 300,
  AAX_eProperty_Constraint_MultiMonoSupport = 304,
  AAX_eProperty_UsesTransport = 306,
};

// Values of AAX_eProperty_Constraint_Location.
inline constexpr AAX_CPropertyValue AAX_eConstraintLocationMask_DataModel = 1;

// The name of a property for listings, or null for an identifier not listed.
inline const char* AAX_PropertyName(int32_t property)
{
  // Switching on the plain integer accepts unlisted numbers: 57, for example, falls to default and
  // gives null, as does AAX_eProperty_NoID. The names are string literals, so the caller must not
  // free them.
  switch (property)
  {
    case AAX_eProperty_ManufacturerID: return "ManufacturerID";
    case AAX_eProperty_ProductID: return "ProductID";
    case AAX_eProperty_PlugInID_Native: return "PlugInID_Native";
    case AAX_eProperty_PlugInID_AudioSuite: return "PlugInID_AudioSuite";
    case AAX_eProperty_InputStemFormat: return "InputStemFormat";
    case AAX_eProperty_OutputStemFormat: return "OutputStemFormat";
    case AAX_eProperty_LatencyContribution: return "LatencyContribution";
    case AAX_eProperty_CanBypass: return "CanBypass";
    case AAX_eProperty_HybridOutputStemFormat: return "HybridOutputStemFormat";
    case AAX_eProperty_HybridInputStemFormat: return "HybridInputStemFormat";
    case AAX_eProperty_SupportsSideChainInput: return "SupportsSideChainInput";
    case AAX_eProperty_UsesHostGeneratedGUI: return "UsesHostGeneratedGUI";
    case AAX_eProperty_Constraint_Location: return "Constraint_Location";
    case AAX_eProperty_Constraint_MultiMonoSupport: return "Constraint_MultiMonoSupport";
    case AAX_eProperty_UsesTransport: return "UsesTransport";
    default: return nullptr;
  }
}
