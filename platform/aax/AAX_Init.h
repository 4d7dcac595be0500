#pragma once
// The SDK's registration: what the entry points hand over to, and the
// plug-in's function that describes its effects.

#include "aax/AAX.h"
#include "aax/AAX_ICollection.h"
#include "aax/AAX_PluginDefinition.h"
#include "aax/acfunknown.h"

// Supplied by the plug-in: describes every effect into the collection.
AAX_Result GetEffectDescriptions(AAX_ICollection* outCollection);

// Calls GetEffectDescriptions on the collection and holds its result in an
// AAX_CheckedResult. Every exception is caught here and traced as
// "AAXRegisterPlugin exception caught: TEXT"; a ResultError gives its
// result, anything else AAX_ERROR_UNKNOWN_EXCEPTION.
AAX_Result AAX_DescribeCollection(AAX_ICollection* collection);

// Wraps the host's object in an AAX_VCollection, describes into it and, on
// success, hands the host the plug-in definition (-20004 when there is none).
AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);
