#pragma once
// The collection of effects that a plug-in bundle describes to the host.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/AAX_IEffectDescriptor.h"

class AAX_ICollection
{
public:
  virtual ~AAX_ICollection() = default;

  // A new, empty effect descriptor that the collection keeps and owns; null on failure.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  // Adds a copy of the effect, as described so far, under its identifier.
  virtual AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* inPackageManufacturer) = 0;
  virtual AAX_Result AddPackageName(const char* inPackageName) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t inVersion) = 0;
};
