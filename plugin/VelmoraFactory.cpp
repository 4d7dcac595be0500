#include "plugin/Velmora.h"
#include "wdl/mutex.h"

namespace iplug {

IPlugAAX* MakePlug(const InstanceInfo& info)
{
  // Constructions run one after another. Made ready once, thread-safely, on
  // the first call; recursive, so a construction that comes back here on
  // the same thread does not block itself.
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new Velmora(info);
}

} // namespace iplug
