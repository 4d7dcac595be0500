/*
 * Keeps properties in a flat list with at most one entry per identifier, searched from the front.
 * Setting one again changes its value in place.
 */
#include "aax/AAX_VPropertyMap.h"

#include <algorithm>

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
  for (auto& record : mRecords)
    if (record.mID == inProperty)
    {
      record.mValue = inValue;
      return AAX_SUCCESS;
    }
  mRecords.push_back({inProperty, inValue});
  return AAX_SUCCESS;
}

bool AAX_VPropertyMap::GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const
{
  for (const auto& record : mRecords)
    if (record.mID == inProperty)
    {
      // A null outValue makes this a plain test for presence.
      if (outValue)
        *outValue = record.mValue;
      return true;
    }
  return false;
}

AAX_Result AAX_VPropertyMap::RemoveProperty(AAX_EProperty inProperty)
{
  // Removing a property that is not set also succeeds.
  std::erase_if(mRecords, [inProperty](const AAX_SPropertyRecord& r) { return r.mID == inProperty; });
  return AAX_SUCCESS;
}
