// Checks of the parameters: automation within and between blocks, random
// sets and the display texts.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "aax/AAX_CString.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

std::string CheckSubBlockAutomation(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  const std::vector<std::string> ids = AllParameterIDs(instance);

  const int subBlocks = ctx.Count(4000);
  std::uniform_int_distribution<int> changes(0, 10);
  std::uniform_int_distribution<size_t> which(0, ids.size() - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Buffers in(2, 32), out(2, 32);
  long long applied = 0;
  for (int b = 0; b < subBlocks; ++b)
  {
    const int k = changes(rng);
    for (int j = 0; j < k; ++j)
    {
      const std::string& id = ids[which(rng)];
      const double pick = unit(rng);
      // The bounds, now and then a host's value just outside them, else anything.
      const double value = pick < 0.15 ? 0.0 : pick < 0.3 ? 1.0 : pick < 0.32 ? -0.25 : pick < 0.34 ? 1.25 : unit(rng);
      const AAX_Result result =
        instance.Interface()->UpdateParameterNormalizedValue(id.c_str(), value, AAX_eUpdateSource_Parameter);
      if (result != AAX_SUCCESS)
        Fail("the update of parameter \"" + id + "\" to " + Num(value) + " failed with " + std::to_string(result));
      ++applied;
    }
    in.FillNoise(rng);
    RenderChecked(instance, in, out, "sub-block " + std::to_string(b + 1) + " " + DescribeSettings(instance));
  }
  RequireSaneState(instance, "after the automation");
  return std::to_string(applied) + " random changes over " + std::to_string(subBlocks) + " sub-blocks of 32 frames";
}

std::string CheckRandomSets(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  const int sets = ctx.Count(50);
  std::uniform_int_distribution<int> size(1, 1024);
  for (int s = 0; s < sets; ++s)
  {
    const auto set = RandomSet(instance, rng);
    ApplySet(instance, set);
    const auto& parameters = instance.Parameters();
    for (size_t i = 0; i < parameters.size(); ++i)
      if (instance.Normalized(parameters[i]) != set[i])
        Fail("set " + std::to_string(s + 1) + ": " + parameters[i].name + " was set to " + Num(set[i]) +
             " but reads back " + Num(instance.Normalized(parameters[i])));
    RequireSaneState(instance, "set " + std::to_string(s + 1));
    for (int b = 0; b < 5; ++b)
    {
      const int n = size(rng);
      Buffers in(2, n), out(2, n);
      in.FillNoise(rng);
      RenderChecked(instance, in, out, "set " + std::to_string(s + 1) + " " + DescribeSettings(instance));
    }
  }
  return std::to_string(sets) + " random parameter sets (bounds included), each over 5 blocks";
}

std::string CheckDisplayRoundTrip(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  AAX_IEffectParameters* plug = instance.Interface();
  int32_t count = 0;
  plug->GetNumberOfParameters(&count);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int samples = ctx.Count(40);
  int trips = 0;
  for (int32_t p = 0; p < count; ++p)
  {
    AAX_CString id;
    plug->GetParameterIDFromIndex(p, &id);
    double def = 0.0;
    plug->GetParameterDefaultNormalizedValue(id.Get(), &def);
    // Index and identifier agree, and a fresh instance holds the default.
    int32_t index = -1;
    if (plug->GetParameterIndex(id.Get(), &index) != AAX_SUCCESS || index != p)
      Fail("parameter \"" + id.StdString() + "\" at index " + std::to_string(p) + " reports index " +
           std::to_string(index));
    double current = -1.0;
    plug->GetParameterNormalizedValue(id.Get(), &current);
    if (!(def >= 0.0 && def <= 1.0) || current != def)
      Fail("parameter \"" + id.StdString() + "\" of a fresh instance holds " + Num(current) + ", its default is " +
           Num(def));
    // A host's short text field gets at most that many characters.
    for (int32_t maxLength = 1; maxLength <= 8; ++maxLength)
    {
      AAX_CString shortText;
      if (plug->GetParameterValueString(id.Get(), &shortText, maxLength) != AAX_SUCCESS ||
          shortText.Length() > static_cast<uint32_t>(maxLength))
        Fail("parameter \"" + id.StdString() + "\" shown in " + std::to_string(maxLength) + " characters gives \"" +
             shortText.StdString() + "\"");
    }
    std::vector<double> values = {0.0, 1.0, def};
    for (int i = 0; i < samples; ++i)
      values.push_back(unit(rng));
    for (double n : values)
    {
      const std::string where = "parameter \"" + id.StdString() + "\" at normalised " + Num(n);
      AAX_CString text;
      if (plug->GetParameterStringFromValue(id.Get(), n, &text, 0) != AAX_SUCCESS || text.StdString().empty())
        Fail(where + ": no display text");
      double back = -1.0;
      if (plug->GetParameterValueFromString(id.Get(), &back, text) != AAX_SUCCESS)
        Fail(where + ": its own display \"" + text.StdString() + "\" does not read back");
      AAX_CString again;
      plug->GetParameterStringFromValue(id.Get(), back, &again, 0);
      if (again.StdString() != text.StdString())
        Fail(where + ": \"" + text.StdString() + "\" reads back as normalised " + Num(back) + ", shown as \"" +
             again.StdString() + "\"");
      double v1 = 0.0, v2 = 0.0;
      plug->GetParameterValueFromNormalized(id.Get(), n, &v1);
      plug->GetParameterValueFromNormalized(id.Get(), back, &v2);
      // The display has two decimals at most: the value comes back within half of its last digit.
      if (!(std::fabs(v1 - v2) <= 0.005 + 1e-9 * std::fabs(v1)))
        Fail(where + ": value " + Num(v1) + " shown as \"" + text.StdString() + "\" reads back as " + Num(v2));
      ++trips;
    }
    // Text a user may type: refused, or read as a value in range.
    for (const char* typed : {"", " ", "abc", "nan", "-nan", "inf", "-inf", "1e400", "-1e400", "99999999999999999999",
                              "0x10", "1,5", "--1", "20.00dBdB"})
    {
      double back = -1.0;
      if (plug->GetParameterValueFromString(id.Get(), &back, AAX_CString(typed)) == AAX_SUCCESS &&
          !(back >= 0.0 && back <= 1.0))
        Fail("parameter \"" + id.StdString() + "\": the text \"" + typed + "\" reads as normalised " + Num(back));
    }
  }
  return std::to_string(trips) + " display round trips over " + std::to_string(count) +
         " host parameters; typed nonsense is refused or read in range";
}

// --- what each parameter does to the sound -------------------------------------

namespace {

// A change of one parameter must move the output by at least this much:
// the RMS of the difference against the RMS of the output at the default
// settings, -60 dB (0.1 %). Each parameter moves this signal by far more:
// all but one by -20 dB or more, and the least, Oversampling, which only
// changes what aliases, by about -37 dB. So this catches a parameter that
// does nothing or next to nothing, with room for a signal that differs.
constexpr double kLeastChangeDb = -60.0;

// The signal through a fresh instance with these normalised values set
// (parameter index, value).
Rendered RenderWith(const std::shared_ptr<HostBundle>& bundle, const Buffers& signal,
                    const std::vector<std::pair<size_t, double>>& values, const std::string& where)
{
  HostInstance instance(bundle, 2, kLoudSignalRate);
  for (const auto& [index, value] : values)
    instance.SetNormalized(instance.Parameters()[index], value);
  return RenderSignal(instance, signal, where);
}

// The RMS of b - a against the RMS of a, in dB, with each output taken
// from its own reported latency on, after the first tenth of a second
// (the filters settle).
double DifferenceDb(const Rendered& a, const Rendered& b)
{
  constexpr int kSettleFrames = static_cast<int>(kLoudSignalRate / 10);
  const int shift = std::max(a.latency, b.latency);
  double diff = 0.0, ref = 0.0;
  for (int c = 0; c < 2; ++c)
    for (int i = kSettleFrames; i + shift < kLoudSignalFrames; ++i)
    {
      const double x = a.out.Channel(c)[i + a.latency], y = b.out.Channel(c)[i + b.latency];
      diff += (y - x) * (y - x);
      ref += x * x;
    }
  if (diff == 0.0)
    return -1000.0;
  return 10.0 * std::log10(diff / std::max(ref, 1e-300));
}

// The normalised value of a parameter farthest from its default.
double FarFromDefault(const HostParameter& parameter)
{
  return parameter.defaultNormalized < 0.5 ? 1.0 : 0.0;
}

size_t IndexOf(const HostInstance& instance, const std::string& name)
{
  const std::string& id = RequireParameter(instance, name).id;
  const auto& parameters = instance.Parameters();
  for (size_t p = 0; p < parameters.size(); ++p)
    if (parameters[p].id == id)
      return p;
  Fail("the plug-in has no parameter " + name);
}

std::string Db(double db)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", db);
  return text;
}

} // namespace

std::string CheckEachParameterChangesTheSound(CheckContext& ctx)
{
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const Buffers signal = LoudTestSignal(ctx.Seed());
  const Rendered reference = RenderWith(bundle, signal, {}, "default settings");
  HostInstance probe(bundle, 2, kLoudSignalRate);
  const auto& parameters = probe.Parameters();
  std::string weakest;
  double weakestDb = 1000.0;
  for (size_t p = 0; p < parameters.size(); ++p)
  {
    const double value = FarFromDefault(parameters[p]);
    const std::string where = parameters[p].name + " at normalised " + Num(value);
    const double db = DifferenceDb(reference, RenderWith(bundle, signal, {{p, value}}, where));
    if (db < kLeastChangeDb)
      Fail(where + " changes the output of a loud signal by " + (db <= -1000.0 ? std::string("nothing") : Db(db)) +
           " against the default settings; at least " + Db(kLeastChangeDb) + " is expected");
    if (db < weakestDb)
    {
      weakestDb = db;
      weakest = parameters[p].name;
    }
  }
  return "each of the " + std::to_string(parameters.size()) + " parameters changes the output of loud noise with a " +
         Num(kLoudSignalSineHz) + " Hz sine by at least " + Db(kLeastChangeDb) + " (the least: " + weakest + ", " +
         Db(weakestDb) + ")";
}

std::string CheckDryIgnoresTheOthers(CheckContext& ctx)
{
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const Buffers signal = LoudTestSignal(ctx.Seed());
  HostInstance probe(bundle, 2, kLoudSignalRate);
  const auto& parameters = probe.Parameters();
  const size_t bypass = IndexOf(probe, "BYPASS");
  const Rendered dry = RenderWith(bundle, signal, {{bypass, 0.0}}, "BYPASS 0");
  int others = 0;
  for (size_t p = 0; p < parameters.size(); ++p)
  {
    if (p == bypass)
      continue;
    const double value = FarFromDefault(parameters[p]);
    const std::string where = "BYPASS 0 with " + parameters[p].name + " at normalised " + Num(value);
    const Rendered changed = RenderWith(bundle, signal, {{bypass, 0.0}, {p, value}}, where);
    if (changed.latency != dry.latency)
      Fail(where + ": the latency is " + std::to_string(changed.latency) + " samples, not the dry signal's " +
           std::to_string(dry.latency));
    if (!changed.out.SameBits(dry.out))
      Fail(where + " changes the dry output (" + changed.out.FirstDifference(dry.out) + ", " +
           Db(DifferenceDb(dry, changed)) + " against it)");
    ++others;
  }
  return "with BYPASS 0 the output is the same, bit for bit, whichever of the other " + std::to_string(others) +
         " parameters is changed";
}

} // namespace vhost::checks
