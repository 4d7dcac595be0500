/*
 * Declares the descriptor that AAX_VCollection creates and later copies into the plug-in
 * definition. It holds the effect's record beside the component descriptors and property maps it
 * has handed out.
 */
#pragma once
// The bundle's effect descriptor: records names, categories, components and
// factories.

#include <memory>
#include <vector>

#include "aax/AAX_IEffectDescriptor.h"
#include "aax/AAX_PluginDefinition.h"
#include "aax/AAX_VComponentDescriptor.h"
#include "aax/AAX_VPropertyMap.h"

class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* inComponentDescriptor) override;
  AAX_Result AddName(const char* inPlugInName) override;
  AAX_Result AddCategory(uint32_t inCategory) override;
  AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* inProperties) override;

  // The effect as described so far (without its identifier).
  const AAX_SEffectRecord& Record() const { return mRecord; }

private:
  // Its mEffectID stays empty here; AddEffect sets it on the copy.
  AAX_SEffectRecord mRecord;
  // Held by pointer so that addresses given to callers survive growth of the vector.
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponents;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
