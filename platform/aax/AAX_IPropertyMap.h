#pragma once
// A set of component properties: identifier -> 32-bit value.

#include "aax/AAX.h"
#include "aax/AAX_Properties.h"

class AAX_IPropertyMap
{
public:
  virtual ~AAX_IPropertyMap() = default;

  // Sets a property; a second call with the same identifier replaces the value.
  virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
  // True and the value when the property is set.
  virtual bool GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
  virtual AAX_Result RemoveProperty(AAX_EProperty inProperty) = 0;
};
