/*
 * Builds the record of one effect from names, categories, factories, components and properties.
 * Components and property maps are created here, filled by the caller and then handed back, at
 * which point their contents are copied; objects this descriptor did not create are refused.
 */
#include "aax/AAX_VEffectDescriptor.h"

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
  mComponents.push_back(std::make_unique<AAX_VComponentDescriptor>());
  return mComponents.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* inComponentDescriptor)
{
  for (const auto& component : mComponents)
    if (component.get() == inComponentDescriptor)
    {
      // A snapshot of the component: nodes added to it later are not seen, and handing it back
      // twice records it twice.
      mRecord.mComponents.push_back(component->Record());
      return AAX_SUCCESS;
    }
  return AAX_ERROR_NULL_COMPONENT;
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* inPlugInName)
{
  if (!inPlugInName)
    return AAX_ERROR_NULL_OBJECT;
  mRecord.mNames.emplace_back(inPlugInName);
  return AAX_SUCCESS;
}

AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t inCategory)
{
  mRecord.mCategories.push_back(inCategory);
  return AAX_SUCCESS;
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID)
{
  if (!inProcPtr)
    return AAX_ERROR_NULL_OBJECT;
  // A slot holds one factory, so a second registration for the same identifier replaces the first
  // in place.
  for (auto& slot : mRecord.mProcPtrs)
    if (slot.mID == inProcID)
    {
      slot.mProc = inProcPtr;
      return AAX_SUCCESS;
    }
  mRecord.mProcPtrs.push_back({inProcID, inProcPtr});
  return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
  mPropertyMaps.push_back(std::make_unique<AAX_VPropertyMap>());
  return mPropertyMaps.back().get();
}

AAX_Result AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* inProperties)
{
  for (const auto& map : mPropertyMaps)
    if (map.get() == inProperties)
    {
      // Replaces the whole list, so properties from an earlier call are not merged in.
      mRecord.mProperties = map->Records();
      return AAX_SUCCESS;
    }
  return AAX_ERROR_NULL_OBJECT;
}
