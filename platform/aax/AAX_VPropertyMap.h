#pragma once
// The bundle's property map: properties kept in the order first set.

#include <vector>

#include "aax/AAX_IPropertyMap.h"
#include "aax/AAX_PluginDefinition.h"

class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
  AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
  bool GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
  AAX_Result RemoveProperty(AAX_EProperty inProperty) override;

  const std::vector<AAX_SPropertyRecord>& Records() const { return mRecords; }

private:
  std::vector<AAX_SPropertyRecord> mRecords;
};
