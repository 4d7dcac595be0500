// Linked into the signal-path test programs. When VELMORA_SIMD names a path
// this CPU cannot run, the library falls back to another one; every test of
// the program is then skipped with a message, so that a run meant for that
// path never passes on a different one.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "dsp/SimdDispatch.h"

namespace {

class RequestedSimdPath : public ::testing::Environment
{
public:
  void SetUp() override
  {
    const char* setting = std::getenv("VELMORA_SIMD");
    if (setting == nullptr)
      return;
    using velmora::dsp::SimdPath;
    for (SimdPath path : {SimdPath::kSse2, SimdPath::kAvx2})
    {
      const char* name = velmora::dsp::SimdPathName(path);
      if (std::strcmp(setting, name) == 0 && velmora::dsp::ActiveSimdPath() != path)
        GTEST_SKIP() << "VELMORA_SIMD=" << name << ": this CPU cannot run that path";
    }
  }
};

[[maybe_unused]] ::testing::Environment* const gRequestedSimdPath =
  ::testing::AddGlobalTestEnvironment(new RequestedSimdPath);

} // namespace
