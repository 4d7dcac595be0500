#pragma once
// A fixture for the tests that hold one instruction set path to the
// reference. When VELMORA_SIMD names a path this CPU cannot run, the library
// falls back to another one; such a test is then skipped with a message, so
// that a run meant for that path never passes on a different one.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "dsp/SimdDispatch.h"

namespace velmora::test {

class OnRequestedSimdPath : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* setting = std::getenv("VELMORA_SIMD");
    if (setting == nullptr)
      return;
    for (dsp::SimdPath path : {dsp::SimdPath::kSse2, dsp::SimdPath::kAvx2})
    {
      const char* name = dsp::SimdPathName(path);
      if (std::strcmp(setting, name) == 0 && dsp::ActiveSimdPath() != path)
        GTEST_SKIP() << "VELMORA_SIMD=" << name << ": this CPU cannot run that path";
    }
  }
};

} // namespace velmora::test
