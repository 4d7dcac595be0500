#pragma once
// The bundle's collection: what GetEffectDescriptions fills. It builds the
// plug-in definition that the registration hands to the host.

#include <memory>
#include <vector>

#include "aax/AAX_ICollection.h"
#include "aax/AAX_PluginDefinition.h"
#include "aax/AAX_VEffectDescriptor.h"
#include "aax/acfunknown.h"

class AAX_CPluginDefinition;

class AAX_VCollection : public AAX_ICollection
{
public:
  // The collection describes into a definition made for the given host. With
  // no host there is no definition: no descriptor can be made, and
  // GetIUnknown gives null.
  explicit AAX_VCollection(IACFUnknown* pUnkHost);
  ~AAX_VCollection() override;
  AAX_VCollection(const AAX_VCollection&) = delete;
  AAX_VCollection& operator=(const AAX_VCollection&) = delete;

  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) override;
  AAX_Result SetManufacturerName(const char* inPackageManufacturer) override;
  AAX_Result AddPackageName(const char* inPackageName) override;
  AAX_Result SetPackageVersion(uint32_t inVersion) override;

  // The definition with one reference for the caller, or null.
  IACFPluginDefinition* GetIUnknown() const;

private:
  AAX_CPluginDefinition* mDefinition = nullptr;
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mDescriptors;
};

// Number of plug-in definitions not yet released (ACFCanUnloadNow).
int AAX_LivePluginDefinitions();
