/*
 * Turns one host render call on a batch of records into a RenderAudio call per record, resolving
 * the instance at run time.
 */
#include "iplug/IPlugAAX_Parameters.h"

namespace iplug {

AAX_CIPlugParameters::AAX_CIPlugParameters() = default;
AAX_CIPlugParameters::~AAX_CIPlugParameters() = default;

void AAX_CIPlugParameters::StaticRenderAudio(AAX_SIPlugRenderInfo* const inInstancesBegin[], const void* inInstancesEnd)
{
  if (!inInstancesBegin || !inInstancesEnd)
    return;
  auto* const* end = static_cast<AAX_SIPlugRenderInfo* const*>(inInstancesEnd);
  for (AAX_SIPlugRenderInfo* const* it = inInstancesBegin; it < end; ++it)
  {
    AAX_SIPlugRenderInfo* info = *it;
    if (!info)
      continue;
    // The cast gives null for a missing or unrelated instance, and such a record is passed over.
    if (auto* instance = dynamic_cast<AAX_CIPlugParameters*>(info->mInstance))
      instance->RenderAudio(info);
  }
}

} // namespace iplug
