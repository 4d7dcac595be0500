#pragma once
// The description of one effect: names, category, components and the
// factories through which the host creates its objects.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/AAX_Enums.h"
#include "aax/AAX_IComponentDescriptor.h"
#include "aax/AAX_IPropertyMap.h"

class AAX_IEffectDescriptor
{
public:
  virtual ~AAX_IEffectDescriptor() = default;

  // A new, empty component descriptor that this descriptor keeps and owns; null on failure.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  // Adds a copy of the component as it stands now.
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* inComponentDescriptor) = 0;
  virtual AAX_Result AddName(const char* inPlugInName) = 0;
  virtual AAX_Result AddCategory(uint32_t inCategory) = 0;
  // Registers a factory for one slot (kAAX_ProcPtrID_...).
  virtual AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* inProperties) = 0;
};
