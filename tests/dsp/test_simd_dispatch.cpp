// The choice of instruction set path: what each VELMORA_SIMD value selects on
// a CPU with and without AVX2 and FMA, the message a value that cannot be followed
// gets, and that the library made its choice from the environment at load.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "dsp/SimdDispatch.h"
#include "support/RunProgram.h"

namespace {

using velmora::dsp::ChooseSimdPath;
using velmora::dsp::CpuRunsAvx2Path;
using velmora::dsp::SimdPath;

TEST(SimdDispatch, ChoosesThePathASettingNames)
{
  struct Case
  {
    const char* setting;
    bool cpuRunsAvx2;
    SimdPath path;
    const char* messageHas; // null: no message
  };
  const Case cases[] = {
    {nullptr, true, SimdPath::kAvx2, nullptr},
    {nullptr, false, SimdPath::kSse2, nullptr},
    {"", true, SimdPath::kAvx2, nullptr},
    {"auto", true, SimdPath::kAvx2, nullptr},
    {"auto", false, SimdPath::kSse2, nullptr},
    {"sse2", true, SimdPath::kSse2, nullptr},
    {"sse2", false, SimdPath::kSse2, nullptr},
    {"avx2", true, SimdPath::kAvx2, nullptr},
    {"avx2", false, SimdPath::kSse2, "VELMORA_SIMD=avx2 but this CPU lacks AVX2 or FMA; using sse2"},
    {"avx512", true, SimdPath::kAvx2, "VELMORA_SIMD=avx512 names no path (sse2, avx2 or auto); using avx2"},
    {"AVX2", false, SimdPath::kSse2, "VELMORA_SIMD=AVX2 names no path"},
    {"sse2 ", true, SimdPath::kAvx2, "names no path"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : "(unset)") << " avx2 " << c.cpuRunsAvx2);
    std::string message = "left over";
    EXPECT_EQ(ChooseSimdPath(c.setting, c.cpuRunsAvx2, message), c.path);
    if (c.messageHas)
      EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
    else
      EXPECT_EQ(message, "");
  }
}

TEST(SimdDispatch, RunsThePathTheEnvironmentNamedAtLoad)
{
  const char* setting = std::getenv("VELMORA_SIMD");
  std::string message;
  const SimdPath expected = ChooseSimdPath(setting, CpuRunsAvx2Path(), message);
  EXPECT_EQ(velmora::dsp::ActiveSimdPath(), expected)
    << "VELMORA_SIMD=" << (setting ? setting : "(unset)") << " ran " << SimdPathName(velmora::dsp::ActiveSimdPath());
}

TEST(SimdDispatch, SaysOnStandardErrorWhenASettingCannotBeFollowed)
{
  // This program again, loaded with settings it has to fall back from.
  const std::vector<std::string> argv = {"/proc/self/exe",
                                         "--gtest_filter=SimdDispatch.RunsThePathTheEnvironmentNamedAtLoad"};
  velmora::test::ProgramOptions unknown;
  unknown.env["VELMORA_SIMD"] = "turbo";
  const velmora::test::ProgramResult r = velmora::test::RunProgram(argv, unknown);
  EXPECT_TRUE(r.Exited(0)) << r.Both();
  EXPECT_NE(r.err.find("VELMORA_SIMD=turbo names no path (sse2, avx2 or auto)"), std::string::npos) << r.err;

  velmora::test::ProgramOptions plain;
  plain.env["VELMORA_SIMD"] = "sse2";
  const velmora::test::ProgramResult s = velmora::test::RunProgram(argv, plain);
  EXPECT_TRUE(s.Exited(0)) << s.Both();
  EXPECT_EQ(s.err.find("VELMORA_SIMD"), std::string::npos) << s.err;
}

} // namespace
