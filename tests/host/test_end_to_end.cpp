// The command-line host run as a user runs it, on the bundle the build made.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HostAudio.h"
#include "iplug/IPlugAAX_Bundle.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

using RunResult = velmora::test::ProgramResult;

// Reads the bytes unchanged, so state files and file headers can be compared exactly. A file that
// cannot be opened gives an empty string rather than a failure.
std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own folder, and each run of the host is a separate process. Nothing carries
// over from one run to the next except through files the test names on the command line, so a
// saved state or an automation file has to be written before the run that uses it.
class HostRun : public ::testing::Test
{
protected:
  // Puts the path of the host executable in front of args. A failing run is not an error here: the
  // caller checks the status, out and err of the result.
  RunResult Host(const std::vector<std::string>& args)
  {
    std::vector<std::string> argv{VELMORA_HOST_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return velmora::test::RunProgram(argv);
  }

  // Takes args by value because the subcommand and the bundle path are inserted in front of them.
  // Tests that need another subcommand or another bundle call Host directly.
  RunResult Process(std::vector<std::string> args)
  {
    args.insert(args.begin(), {"process", VELMORA_BUNDLE_PATH});
    return Host(args);
  }

  // Written as float so that samples survive the trip to disk without rounding. The bypass tests
  // compare output with the buffer in memory by exact equality and depend on this.
  std::string Write(const std::string& name, const vhost::AudioBuffer& audio)
  {
    const std::string path = (dir / name).string();
    vhost::WriteAudioFile(path, audio, vhost::SampleFormat::Float);
    return path;
  }

  // The name may include a subfolder, which has to exist already.
  std::string WriteText(const std::string& name, const std::string& text)
  {
    const fs::path path = dir / name;
    // Binary mode keeps zero bytes, line ends and a byte-order mark as given. The temporary stream
    // is closed at the end of this statement, so the file is complete before its path is handed to
    // the host.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Only forms the path and creates nothing, so it also serves for files that must be missing and
  // for folders that do not exist.
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The temporary files of unfinished writes left in the folder.
  std::vector<std::string> Leftovers() const
  {
    std::vector<std::string> found;
    // The search goes into subfolders as well, because an unfinished file may lie beside a target
    // such as real/target.wav. Calling rfind with position 0 tests for a prefix: it can match only
    // at the start of the name.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path().filename().string().rfind(".velmora-", 0) == 0)
        found.push_back(entry.path().string());
    return found;
  }

  // Has to stay declared before dir: members are initialised in the order of declaration, and dir
  // takes its value from temp.
  velmora::test::TempDir temp{"velmora-host-test"};
  const fs::path dir = temp.Path();
};

// The shared starting point for test signals: every channel has the same number of frames, all
// zero, and callers overwrite what they need.
vhost::AudioBuffer Silence(int channels, size_t frames, int rate = 48000)
{
  vhost::AudioBuffer audio;
  audio.sampleRate = rate;
  audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames, 0.0f));
  return audio;
}

// Channel c starts c radians into the sine, so left and right differ and swapped or duplicated
// channels would show in a comparison. The fixed 48000 in the phase matches the default rate of
// Silence; a tone at another rate would need both changed.
vhost::AudioBuffer Tone(int channels, size_t frames, double hz, double amplitude)
{
  vhost::AudioBuffer audio = Silence(channels, frames);
  for (int c = 0; c < channels; ++c)
    for (size_t i = 0; i < frames; ++i)
      audio.channels[static_cast<size_t>(c)][i] =
        static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0 + c));
  return audio;
}

// Compares magnitudes, so a negative peak counts too. On a tie the first index wins, and an empty
// or wholly silent channel gives 0, which means a result of 0 alone does not prove that there was
// a signal.
size_t PeakIndex(const std::vector<float>& x)
{
  size_t best = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(x[i]) > std::fabs(x[best]))
      best = i;
  return best;
}

// Covers the frames from from up to but not including to. The range must not be empty, as its
// length is the divisor, and to must not exceed the size of x, which is not checked. Summing in
// double keeps rounding small over thousands of samples.
double Rms(const std::vector<float>& x, size_t from, size_t to)
{
  double sum = 0.0;
  for (size_t i = from; i < to; ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Bundle, ExportsOnlyTheSevenEntryPoints)
{
  // The option -D reads the dynamic symbol table, which is what a loading program can see, and
  // --defined-only leaves out the symbols the module imports from elsewhere.
  const RunResult r = velmora::test::RunProgram({"/usr/bin/nm", "-D", "--defined-only", VELMORA_BUNDLE_MODULE_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
  {
    // A line counts only if it has all three fields, address, kind and name, so blank lines are
    // skipped.
    std::istringstream words(line);
    std::string address, kind, name;
    if (words >> address >> kind >> name)
      names.push_back(name);
  }
  // ElementsAre compares position by position and accepts no extra element. Sorting makes the
  // check independent of the order nm prints, and one additional exported symbol is enough to fail
  // it.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ::testing::ElementsAre("ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                                            "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown", "ACFStartup"));
}

TEST(Bundle, LoadedBundleIsFoundByItsIdentifier)
{
  WDL_String path;
  // Asked before the module is loaded, the lookup has to fail. This shows that the later success
  // comes from the loaded module and not from a search of the disk.
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Velmora", path));
  // RTLD_NOW resolves the module's undefined symbols at once, so a missing one fails here with a
  // message from dlerror instead of at a later call.
  void* handle = dlopen(VELMORA_BUNDLE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_TRUE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Velmora", path));
  // The expected side is made canonical, so that a build folder reached through a symbolic link
  // still compares equal to the resolved path the lookup returns.
  EXPECT_EQ(fs::path(path.Get()), fs::canonical(fs::path(VELMORA_BUNDLE_PATH)) / "Contents" / "Resources");
  // The bundle is still loaded here, so these two lookups show that the identifier has to match:
  // neither a different one nor an empty one may fall back on whatever bundle is present.
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Other", path));
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("", path));
  dlclose(handle);
}

TEST_F(HostRun, DescribeShowsTheEffectAsRegistered)
{
  const RunResult r = Host({"describe", VELMORA_BUNDLE_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each piece is looked for on its own anywhere in the output, so the order of the lines is not
  // tested, but the spacing inside each piece is.
  for (const char* line :
       {"identifier:    com.Dranwick.aax.Velmora", "manufacturer:  Dranwick", "package name:  Velmora",
        "version:       1.0.0 (0x00010000)", "effect:        com.Dranwick.aax.Velmora", "  category:    0x00000040",
        "factories:   effect parameters yes, editor yes", "    input stem format:  0x00000001 (1 ch)",
        "    output stem format: 0x00010002 (2 ch)", "    native type:        'IEF1' 0x49454631",
        "    offline type:       'IEA2' 0x49454132", "node: MIDI node (transport) \"Transport\" mask 0xFFFF",
        "      300 Constraint_Location          0x00000001 (1)",
        "       11 ManufacturerID               0x4472776B ('Drwk')",
        "       12 ProductID                    0x56656C31 ('Vel1')", "  MasterBypass Master Bypass",
        "shown as \"20.00dB\"", "8            PHASE INVERT"})
    EXPECT_THAT(r.out, HasSubstr(line));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Velmora Midi")));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("assertion report")));

  const RunResult json = Host({"describe", VELMORA_BUNDLE_PATH, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, StartsWith("{\"bundle\":"));
  EXPECT_THAT(json.out, HasSubstr("\"effects\":[{\"id\":\"com.Dranwick.aax.Velmora\",\"names\":[\"Velmora\"]"));
  EXPECT_THAT(json.out, HasSubstr("\"name\":\"Oversampling\""));
  // The JSON form gives four-character codes as decimal numbers. 'IEF2' is the bytes 0x49 0x45
  // 0x46 0x32, and 0x49454632 is 1229276722.
  EXPECT_THAT(json.out, HasSubstr("\"13\":1229276722")); // 'IEF2'
}

TEST_F(HostRun, OutputIsAlignedToTheInputUnlessAskedForRawOutput)
{
  // An impulse at the first or the last frame: aligned, it stays where it
  // was; raw, it comes out the reported latency later (and one at the last
  // frame would be lost).
  struct Case
  {
    int channels;
    bool oversampling;
    bool raw;
    size_t impulse;
    // The latency the host must report: 16 samples normally, 80 with oversampling, whatever the
    // channel count and whether or not the output is aligned.
    int latency;
    // Where the impulse must come out. Aligned, this equals the frame it went in at, such as 2047
    // for 2047; raw, it is that frame plus the latency, such as 0 + 80 = 80.
    size_t peak;
  } cases[] = {{1, false, false, 0, 16, 0}, {2, false, false, 2047, 16, 2047}, {1, true, false, 2047, 80, 2047},
               {2, true, false, 0, 80, 0},  {1, false, true, 0, 16, 16},       {2, false, true, 0, 16, 16},
               {1, true, true, 0, 80, 80},  {2, true, true, 0, 80, 80}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.channels) + " ch" + (c.oversampling ? ", oversampled" : "") +
                 (c.raw ? ", raw" : ", aligned") + ", impulse at " + std::to_string(c.impulse));
    vhost::AudioBuffer impulse = Silence(c.channels, 2048);
    for (auto& channel : impulse.channels)
      channel[c.impulse] = 0.01f;
    const std::string in = Write("impulse.wav", impulse), out = Path("out.wav");
    std::vector<std::string> args = {"--in", in, "--out", out};
    if (c.oversampling)
      args.insert(args.end(), {"--set", "oversampling=Oversampling_On"});
    if (c.raw)
      args.push_back("--no-latency-compensation");
    const RunResult r = Process(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("latency reported: " + std::to_string(c.latency) + " samples"));
    const vhost::AudioBuffer result = vhost::ReadAudioFile(out);
    ASSERT_EQ(result.Channels(), c.channels);
    // The output is as long as the input in both modes: raw output is not lengthened by the
    // latency, and aligned output is not shortened by it.
    ASSERT_EQ(result.Frames(), 2048u);
    for (const auto& channel : result.channels)
    {
      EXPECT_EQ(PeakIndex(channel), c.peak);
      // Needed beside the index check, because PeakIndex also gives 0 for a silent channel and
      // some cases expect 0. At least half of the 0.01 that went in has to arrive.
      EXPECT_GT(std::fabs(channel[c.peak]), 0.005f);
    }
  }
}

TEST_F(HostRun, AutomationAppliesFromItsInputFrameBetweenRenderCalls)
{
  const std::string in = Write("tone.wav", Tone(2, 8192, 1000.0, 0.25));
  // Each entry is a frame, a parameter name and a value. The comment, the blank line and the
  // lower-case name are there on purpose: the host has to accept all three.
  const std::string automation = WriteText("auto.txt", "# output drops at frame 3000\n\n3000 output -18\n");
  // The output gain acts on the sample leaving the plug-in as input frame
  // 3000 enters, which aligned output places 16 frames earlier.
  for (const auto& [raw, calls, changeAt] : {std::tuple{true, 16, size_t{3000}}, std::tuple{false, 17, size_t{2984}}})
  {
    SCOPED_TRACE(raw ? "raw" : "aligned");
    std::vector<std::string> extra;
    if (raw)
      extra.push_back("--no-latency-compensation");
    // Builds both command lines from the same input and flags, so that any difference between the
    // two outputs can come only from the automation.
    auto args = [&](const std::string& out, bool automated) {
      std::vector<std::string> a = {"--in", in, "--out", Path(out)};
      if (automated)
        a.insert(a.end(), {"--automation", automation});
      a.insert(a.end(), extra.begin(), extra.end());
      return a;
    };
    const RunResult reference = Process(args("ref.wav", false));
    ASSERT_EQ(reference.status, 0) << reference.err;
    // 8192 frames in blocks of 512 make 16 calls. Aligned output needs a further 16 frames
    // rendered to bring out the delayed end of the signal, which makes 17.
    EXPECT_THAT(reference.out, HasSubstr(std::to_string(calls) + " render calls of up to 512 frames"));
    const RunResult r = Process(args("auto.wav", true));
    ASSERT_EQ(r.status, 0) << r.err;
    // Frame 3000 lies inside the sixth block of 512, frames 2560 to 3071. The change must not wait
    // for a block boundary, so the render is divided at that frame and one call is added.
    EXPECT_THAT(r.out, HasSubstr(std::to_string(calls + 1) + " render calls of up to 512 frames"));

    const auto ref = vhost::ReadAudioFile(Path("ref.wav"));
    const auto got = vhost::ReadAudioFile(Path("auto.wav"));
    ASSERT_EQ(got.Frames(), 8192u);
    for (int c = 0; c < 2; ++c)
    {
      const auto& a = ref.channels[static_cast<size_t>(c)];
      const auto& b = got.channels[static_cast<size_t>(c)];
      // Exact equality up to the frame before the change: a setting applied early, even by one
      // sample or through a gradual ramp, fails here. For aligned output the limit is 3000 - 16 =
      // 2984.
      for (size_t i = 0; i < changeAt; ++i)
        ASSERT_EQ(a[i], b[i]) << "frame " << i;
      EXPECT_NE(a[changeAt], b[changeAt]);
      // The level is taken from frame 3500 on, leaving about 500 frames after the change out of
      // the measurement. A drop of 18 dB is a ratio of about 0.126 between the two values.
      const double drop = 20.0 * std::log10(Rms(b, 3500, 8192) / Rms(a, 3500, 8192));
      EXPECT_NEAR(drop, -18.0, 0.3);
    }
  }
}

TEST_F(HostRun, HostBypassPassesTheInputDelayedByTheLatency)
{
  const vhost::AudioBuffer tone = Tone(2, 4096, 440.0, 0.5);
  const std::string in = Write("tone.wav", tone);

  // Bypassed from the start, nothing was ever processed: no latency yet.
  RunResult r = Process({"--in", in, "--out", Path("a.wav"), "--host-bypass"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("latency reported: 0 samples"));
  // Compared sample for sample with the buffer in memory, which works because both the input and
  // the default output hold float samples.
  EXPECT_EQ(vhost::ReadAudioFile(Path("a.wav")).channels, tone.channels);

  // Bypassed after one processed block: the input arrives 16 (or 80) frames
  // later, carrying on from the input of the processed block without a gap;
  // aligned output takes that delay back out.
  for (const auto& [oversampling, latency] : {std::pair{"0", size_t{16}}, std::pair{"1", size_t{80}}})
    for (const bool raw : {true, false})
    {
      SCOPED_TRACE(std::to_string(latency) + (raw ? " raw" : " aligned"));
      // With blocks of 512 frames, a change at 512 leaves exactly one block processed before the
      // bypass starts. That block is what makes the plug-in report its latency.
      const std::string automation = WriteText("bypass.txt", "512 HOST_BYPASS 1\n");
      std::vector<std::string> args = {
        "--in",         in,         "--out", Path("b.wav"),
        "--automation", automation, "--set", std::string("OVERSAMPLING=") + oversampling};
      if (raw)
        args.push_back("--no-latency-compensation");
      r = Process(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr("latency reported: " + std::to_string(latency) + " samples"));
      const auto out = vhost::ReadAudioFile(Path("b.wav"));
      // Aligned output has the latency removed by the host, so bypassed frames must match the
      // input at the same index, including the very last ones.
      const size_t delay = raw ? latency : 0;
      for (int c = 0; c < 2; ++c)
      {
        const auto& x = tone.channels[static_cast<size_t>(c)];
        const auto& y = out.channels[static_cast<size_t>(c)];
        ASSERT_EQ(y.size(), x.size());
        // The first 512 frames were processed and are not compared. In the raw case with latency
        // 80, output frame 512 must be input frame 432, which belongs to the processed block, so
        // the delay line has to be filled during normal processing too.
        for (size_t i = 512; i < 4096; ++i)
          ASSERT_EQ(y[i], x[i - delay]) << i;
      }
    }
}

TEST_F(HostRun, StateIsSavedRestoredAndShown)
{
  const RunResult fresh = Host({"state", VELMORA_BUNDLE_PATH});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_THAT(fresh.out, HasSubstr("state chunk: 84 bytes\n0000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                                   "0010  00 00 34 40 00 00"));
  EXPECT_THAT(fresh.out, HasSubstr("MODE           value 0          normalised 0          shown as \"0\", in the "
                                   "editor \"MIC\""));

  const std::string a = Path("a.state"), b = Path("b.state");
  // No input is given, so the demo signal is rendered. The parameter name and the setting are in
  // lower case to show that neither depends on case; the editor text "DI" is checked after
  // loading.
  RunResult r = Process({"--out", Path("x.wav"), "--set", "BOOST=42", "--set", "mode=di", "--save-state", a});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(fs::file_size(a), 84u);

  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", a});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("84 bytes (a full state is 84): editor part and all 9 parameter values read"));
  EXPECT_THAT(r.out, HasSubstr("BOOST          value 42 "));
  EXPECT_THAT(r.out, HasSubstr("in the editor \"DI\""));

  r = Process({"--out", Path("x.wav"), "--load-state", a, "--save-state", b});
  ASSERT_EQ(r.status, 0) << r.err;
  // Loading a state and saving it again must give the same bytes, so no field may be rounded or
  // reset on the way.
  EXPECT_EQ(ReadText(a), ReadText(b));

  // A short state restores what it holds and says so.
  const std::string full = ReadText(a);
  // A full state is 84 bytes: 12 for the editor part and 9 values of 8 bytes each. Cutting at 25
  // keeps the editor part, the whole of BOOST (12 + 8 = 20) and 5 bytes of OUTPUT, which is why
  // the report names one as read and the other as incomplete.
  const std::string shortState = WriteText("short.state", full.substr(0, 25));
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", shortState, "--save", Path("c.state")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("25 bytes (a full state is 84): editor part and 1 parameter values read (BOOST); "
                               "OUTPUT was incomplete and got 0 brought into its range; the later parameters kept "
                               "their values"));
  const std::string c = ReadText(Path("c.state"));
  // Saving after a short load writes a complete state again, with the parameters that were not
  // restored filled in. Only the first 20 bytes, the editor part and BOOST, have to equal the
  // original.
  ASSERT_EQ(c.size(), 84u);
  EXPECT_EQ(c.substr(0, 20), full.substr(0, 20));

  // An editor scale that is not a number comes back with its very bits.
  std::string nanScale = full;
  const char bits[4] = {'\x45', '\x23', '\xC1', '\xFF'};
  // Offset 8 is the last 4 bytes of the 12-byte editor part, directly before the first parameter
  // value. Replacing 4 bytes by 4 keeps the length at 84.
  nanScale.replace(8, 4, bits, 4);
  const std::string d = WriteText("nan-scale.state", nanScale);
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", d, "--save", Path("e.state")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The files are compared as bytes because a NaN is not equal even to itself as a number. A load
  // that replaced it with a default, or changed its payload, fails here.
  EXPECT_EQ(ReadText(Path("e.state")), nanScale);
}

TEST_F(HostRun, DemoSignalWithoutInputAndIntegerFormats)
{
  const RunResult r = Process({"--out", Path("demo.wav"), "--format", "pcm24"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("processed the built-in demo signal: 192000 frames, 2 channels at 48000 Hz"));
  EXPECT_THAT(r.out, HasSubstr("wrote " + Path("demo.wav") + " (24-bit PCM WAV)"));
  // Written as RF64 and, being short, brought down to a plain RIFF file.
  EXPECT_EQ(ReadText(Path("demo.wav")).substr(0, 4), "RIFF");
  // libsndfile expects the format field to be zero when a file is opened for reading, and fills
  // the structure during sf_open. The checks below can therefore run after the file is closed.
  SF_INFO info{};
  SNDFILE* file = sf_open(Path("demo.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  // Both types are WAV files; libsndfile reports WAVEX when the header uses the extensible form.
  EXPECT_THAT(info.format & SF_FORMAT_TYPEMASK, ::testing::AnyOf(SF_FORMAT_WAV, SF_FORMAT_WAVEX));
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
  EXPECT_EQ(info.channels, 2);
  const auto demo = vhost::ReadAudioFile(Path("demo.wav"));
  EXPECT_GT(vhost::MeasureLevel(demo).rms, 0.01);
  // A normal run prints nothing on the error stream, so an unexpected warning fails the test even
  // though the status is 0.
  EXPECT_TRUE(r.err.empty()) << r.err;

  // The same audio in AIFF, chosen by the extension.
  const RunResult aiff = Process({"--out", Path("demo.aiff"), "--format", "pcm24"});
  ASSERT_EQ(aiff.status, 0) << aiff.err;
  EXPECT_THAT(aiff.out, HasSubstr("wrote " + Path("demo.aiff") + " (24-bit PCM AIFF)"));
  EXPECT_EQ(ReadText(Path("demo.aiff")).substr(0, 4), "FORM");
  // The two containers store the same 24-bit samples in different byte order, so the decoded audio
  // must be identical. This also requires two separate runs to render the demo signal identically.
  EXPECT_EQ(vhost::ReadAudioFile(Path("demo.aiff")).channels, demo.channels);
}

TEST_F(HostRun, ErrorsEndWithOneLineAndLeaveNoOutput)
{
  const std::string in = Write("in.wav", Tone(1, 1024, 440.0, 0.1));
  const std::string three = Write("three.wav", Silence(3, 256));
  const std::string text = WriteText("notaudio.wav", "this is not audio\n");
  const std::string badAutomation = WriteText("bad.txt", "0 BOOST 30\n100 LOUDNESS 3\n");
  fs::create_directories(dir / "Empty.aaxplugin");
  // Looks up the file that holds cos, to get a shared library that exists and can be loaded but
  // lacks the plug-in entry points. That takes the host past the checks for a missing file.
  Dl_info libm{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&cos), &libm), 0);
  const std::string out = Path("out.wav");

  struct Case
  {
    // A complete command line without the executable, since these cases go to Host directly and
    // use more than one subcommand.
    std::vector<std::string> args;
    // A part of the expected error line, also used as the trace that identifies the case when it
    // fails.
    std::string message;
  } cases[] = {
    {{"process", Path("Missing.aaxplugin"), "--out", out}, "no such bundle: " + Path("Missing.aaxplugin")},
    {{"process", Path("Empty.aaxplugin"), "--out", out}, "not a plug-in bundle: Contents/Info.txt is missing"},
    {{"process", libm.dli_fname, "--out", out}, "not a plug-in bundle: it has no entry point ACFRegisterPlugin"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", Path("missing.wav"), "--out", out}, "cannot read audio file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", text, "--out", out}, "cannot read audio file " + text},
    {{"process", VELMORA_BUNDLE_PATH, "--in", three, "--out", out}, "has 3 channels; the plug-in takes mono or stereo"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "LOUDNESS=3"}, "unknown parameter 'LOUDNESS'"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "BOOST=loud"}, "bad value 'loud' for BOOST"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "BOOST=100"},
     "value 100 is out of range for BOOST (20 to 64)"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "OUTPUT=-18.5"},
     "value -18.5 is out of range for OUTPUT (-18 to 18)"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "MODE=1.5"}, "is not a setting of MODE"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--set", "BOOST"}, "write NAME=VALUE"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--automation", badAutomation},
     "line 2: unknown parameter 'LOUDNESS'"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--automation", Path("none.txt")},
     "cannot read automation file " + Path("none.txt") + ": no such file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--automation", dir.string()},
     "cannot read automation file " + dir.string() + ": not a file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--format", "mp3"},
     "--format: mp3 not in {float,pcm24,pcm16}"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--block", "0"}, "--block: Value 0 not in range"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--load-state", Path("none.state")},
     "cannot read state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", Path("no/such/folder/out.wav")}, "cannot write output file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--save-state", Path("no/such/x.state")},
     "cannot write state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--loudness"}, "--loudness"},
    {{"state", VELMORA_BUNDLE_PATH, "--load", dir.string()}, "cannot read state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", dir.string()},
     "cannot write output file " + dir.string() + ": it is a folder"},
    {{"state", VELMORA_BUNDLE_PATH, "--save", dir.string()},
     "cannot write state file " + dir.string() + ": it is a folder"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    const RunResult r = Host(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.err, StartsWith("velmora-host: error: "));
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // Exactly one line end: usage text, a second message or a warning beside the error would all
    // fail.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The cases share this output path and none may create it, so a file left by one case would
    // also show up in those after it.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_THAT(Leftovers(), ::testing::IsEmpty());
  }
}

} // namespace

namespace {

// A stereo 16-bit WAV header that declares frames of audio, on a file made
// that long without writing the samples (zeros, taking no disk space).
void WriteSparseWav(const std::string& path, uint64_t frames)
{
  // One frame is 4 bytes: two channels of 16 bits.
  const uint64_t data = frames * 4;
  // Stores the low 32 bits, least significant byte first, as WAV requires. Higher bits are
  // dropped, so 36 + data has to stay below 4 GiB for the header to be true.
  auto le32 = [](unsigned char* p, uint64_t v) {
    for (int i = 0; i < 4; ++i)
      p[i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Starting from zeros lets the two-byte fields below be set through their low byte alone.
  unsigned char h[44] = {};
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header, plus the
  // data.
  le32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  le32(h + 16, 16);
  h[20] = 1; // PCM
  h[22] = 2; // channels
  le32(h + 24, 48000);
  le32(h + 28, 48000 * 4);
  h[32] = 4;  // block align
  h[34] = 16; // bits
  std::memcpy(h + 36, "data", 4);
  le32(h + 40, data);
  // The stream is a temporary and closes at the end of this statement, so the header is on disk
  // before the file is extended.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
  fs::resize_file(path, sizeof h + data);
}

// An ASSERT in a helper returns only from the helper, so after a failure here the calling test is
// marked as failed but goes on running.
void WriteFlac(const std::string& path, const vhost::AudioBuffer& audio)
{
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.Channels();
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // libsndfile takes samples frame by frame, so for stereo the order is left 0, right 0, left 1,
  // right 1.
  std::vector<float> interleaved;
  for (size_t i = 0; i < audio.Frames(); ++i)
    for (const auto& channel : audio.channels)
      interleaved.push_back(channel[i]);
  // The count is in frames, not samples; the channel count in info gives the library the rest.
  sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(audio.Frames()));
  sf_close(file);
}

} // namespace

TEST_F(HostRun, FilesThatWouldBeLostOrWrongAreRefusedBeforeRendering)
{
  const std::string take = Write("take.wav", Tone(2, 4096, 440.0, 0.25));
  const std::string out = Path("out.wav");
  const std::string state = WriteText("a.state", std::string(84, '\0'));
  const std::string automation = WriteText("moves.txt", "0 BOOST 30\n");
  const std::string readOnly = WriteText("read-only.wav", "keep me");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink(take, Path("link.wav"));
  // Opening a FIFO for writing blocks until a reader appears. The host has to recognise it before
  // opening it, or this case would hang.
  ASSERT_EQ(mkfifo(Path("fifo.wav").c_str(), 0644), 0);

  // Cut in the middle of its data: the header still says 4096 frames.
  const std::string cut = Path("cut.wav");
  fs::copy_file(take, cut);
  // A stereo float frame takes 8 bytes, so removing 4000 bytes loses 500 frames: 4096 - 500 =
  // 3596, the number the error message must give.
  fs::resize_file(cut, fs::file_size(cut) - 4000);
  // A FLAC cut short: its header says more frames than it can decode.
  const std::string flac = Path("cut.flac");
  WriteFlac(flac, Tone(2, 48000, 440.0, 0.25));
  fs::resize_file(flac, fs::file_size(flac) / 2);
  // 3 GiB of 16-bit audio is more than 4 GiB of float samples.
  const std::string huge = Path("huge.wav");
  // 3 GiB at 4 bytes a frame is 805306368 frames. As two-channel float they take 8 bytes each, 6
  // GiB in all, beyond the 32-bit sizes in an AIFF header. The sparse file makes this testable
  // without 3 GiB of disk space.
  WriteSparseWav(huge, (3ull << 30) / 4);

  const std::string B = VELMORA_BUNDLE_PATH;
  struct Case
  {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
    {{"process", B, "--in", take, "--out", out, "--save-state", take},
     "--in " + take + " and --save-state " + take + " are the same file"},
    {{"process", B, "--in", take, "--out", out, "--save-state", out}, "--out " + out + " and --save-state " + out},
    {{"process", B, "--in", take, "--out", take}, "are the same file"},
    {{"process", B, "--in", take, "--out", Path("link.wav")}, "--in " + take + " and --out " + Path("link.wav")},
    {{"process", B, "--in", take, "--out", automation, "--automation", automation}, "are the same file"},
    {{"process", B, "--in", take, "--out", state, "--load-state", state}, "are the same file"},
    {{"editor", B, "--snapshot", Path("x.png"), "--save-state", Path("x.png")}, "are the same file"},
    {{"process", B, "--in", take, "--out", "/dev/full"},
     "cannot write output file /dev/full: it is a character device; only a regular file is replaced"},
    {{"state", B, "--save", "/dev/null"}, "cannot write state file /dev/null: it is a character device"},
    {{"editor", B, "--snapshot", "/dev/full"}, "cannot write snapshot /dev/full: it is a character device"},
    {{"process", B, "--in", take, "--out", Path("fifo.wav")}, "it is a FIFO; only a regular file is replaced"},
    {{"process", B, "--in", take, "--out", readOnly},
     "cannot write output file " + readOnly + ": the file is read-only"},
    {{"process", B, "--in", take, "--out", Path(std::string(256, 'n'))}, "the name is 256 bytes long"},
    {{"process", B, "--in", take, "--out", out, "--rate", "96000"},
     "--rate 96000 is not the sample rate of " + take + " (48000 Hz)"},
    {{"process", B, "--in", take, "--out", out, "--set", "BOOST=0x28"}, "bad value '0x28' for BOOST"},
    {{"process", B, "--in", take, "--out", out, "--set", "BOOST=inf"}, "bad value 'inf' for BOOST"},
    {{"process", B, "--in", cut, "--out", out},
     "it ends early (its header says 4096 frames, the file holds 3596 frames)"},
    {{"process", B, "--in", flac, "--out", out},
     "cannot read audio file " + flac + ": it is damaged (its header says 48000 frames"},
    {{"process", B, "--in", huge, "--out", Path("out.aiff")},
     "805306368 frames of 2-channel 32-bit float audio do not fit in AIFF"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    // Several cases name the input or the state file as a place to write, so their contents are
    // recorded before each run and compared afterwards.
    const std::string takeBefore = ReadText(take), stateBefore = ReadText(state);
    const RunResult r = Host(c.args);
    // The host has to end by itself with one of its error codes; a crash or a signal does not
    // count as a refusal.
    EXPECT_TRUE(r.Exited(1) || r.Exited(2)) << r.status << " " << r.signal;
    EXPECT_THAT(r.err, StartsWith("velmora-host: error: "));
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The report of a finished render must be absent: the refusal has to come first, not after a
    // long render whose result cannot be stored.
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("processed"))) << "refused only after rendering";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(Path("out.aiff")));
    EXPECT_FALSE(fs::exists(Path("x.png")));
    EXPECT_EQ(ReadText(take), takeBefore);
    EXPECT_EQ(ReadText(state), stateBefore);
    EXPECT_EQ(ReadText(readOnly), "keep me");
    // Replacing a path by renaming a new file over it would turn the link or the FIFO into a
    // regular file. Both must still be what they were.
    EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
    EXPECT_TRUE(fs::is_fifo(Path("fifo.wav")));
    EXPECT_THAT(Leftovers(), ::testing::IsEmpty());
  }
}

TEST_F(HostRun, WritesFollowLinksKeepModesAndTakeLongNames)
{
  const vhost::AudioBuffer tone = Tone(1, 2048, 440.0, 0.25);
  const std::string in = Write("in.wav", tone);

  // A link is followed: the file it points to is replaced, the link stays.
  fs::create_directories(dir / "real");
  const std::string target = WriteText("real/target.wav", "old");
  // Mode 0640, set explicitly so that the check below can tell a kept mode from one newly given to
  // the replacement file.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, Path("link.wav"));
  // Host bypass from the start passes the input unchanged, so the file behind the link can be
  // compared exactly with the tone.
  RunResult r = Process({"--in", in, "--out", Path("link.wav"), "--host-bypass"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
  EXPECT_EQ(vhost::ReadAudioFile(target).channels, tone.channels);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A new file gets 0666 less the umask; a name of 250 bytes is legal.
  const mode_t mask = umask(0);
  umask(mask);
  // 246 + 4 = 250 bytes, within the usual limit of 255 for one name. A temporary name formed by
  // putting a prefix such as ".velmora-" before the whole name would be 259 bytes and could not be
  // created.
  const std::string longName = Path(std::string(246, 'n') + ".wav");
  r = Process({"--in", in, "--out", longName});
  ASSERT_EQ(r.status, 0) << r.err;
  // With a umask of 022, for example, the expected mode is 0644. A temporary file created with
  // private permissions must be given this mode before it takes the final name.
  EXPECT_EQ(static_cast<mode_t>(fs::status(longName).permissions() & fs::perms::all), 0666 & ~mask);

  // A state file may be restored and saved again under the same name.
  const std::string state = Path("x.state");
  ASSERT_EQ(Host({"state", VELMORA_BUNDLE_PATH, "--set", "BOOST=40", "--save", state}).status, 0);
  // Reading and saving the same path is allowed here, so the whole state has to be read before the
  // file is replaced. The last run then has to find both settings: BOOST from the first save and
  // OUTPUT from this one.
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", state, "--set", "OUTPUT=-6", "--save", state});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", state});
  EXPECT_THAT(r.out, HasSubstr("BOOST          value 40 "));
  EXPECT_THAT(r.out, HasSubstr("OUTPUT         value -6 "));
  EXPECT_THAT(Leftovers(), ::testing::IsEmpty());
}

TEST_F(HostRun, InputIsReadAsWritten)
{
  const vhost::AudioBuffer tone = Tone(2, 2048, 440.0, 0.25);
  const std::string in = Write("in.wav", tone);
  const std::string out = Path("out.wav");

  // Blanks around a value, at either end, are dropped.
  for (const char* setting : {"BOOST= 30", "BOOST=30 ", " boost = 30 "})
  {
    SCOPED_TRACE(setting);
    const RunResult r = Host({"state", VELMORA_BUNDLE_PATH, "--set", setting});
    ASSERT_EQ(r.status, 0) << r.err;
    // The third setting also has blanks around the name and uses lower case; all three must end as
    // the same parameter and value.
    EXPECT_THAT(r.out, HasSubstr("BOOST          value 30 "));
  }

  // A byte-order mark, then the host bypass named with a blank: bypassed
  // from the first frame, the input passes unchanged.
  const std::string automation = WriteText("moves.txt", "\xEF\xBB\xBF"
                                                        "0 HOST BYPASS 1\n");
  RunResult r = Process({"--in", in, "--out", out, "--automation", automation});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vhost::ReadAudioFile(out).channels, tone.channels);

  // A later change of latency is not re-aligned, and the host says where.
  const std::string oversample = WriteText("os.txt", "1000 Oversampling 1\n");
  // The run still succeeds: a latency change during the render is reported on the error stream as
  // a warning, with status 0.
  r = Process({"--in", in, "--out", out, "--automation", oversample});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("warning: the plug-in's latency changed from 16 to 80 samples in the block at frame "
                               "1000; the output after it is not re-aligned"));

  // Samples that are not numbers are counted, not folded into the level.
  vhost::AudioBuffer broken = tone;
  // One bad sample in each channel, so the count of 2 requires both channels to be examined, and
  // both NaN and infinity to be recognised.
  broken.channels[0][10] = std::nanf("");
  broken.channels[1][20] = INFINITY;
  r = Process({"--in", Write("nan.wav", broken), "--out", out});
  ASSERT_EQ(r.status, 0) << r.err;
  // 2048 frames of two channels are 4096 samples. The tone's amplitude of 0.25 gives the peak of
  // the remaining ones: 20 * log10(0.25) = -12.04 dBFS.
  EXPECT_THAT(r.out, HasSubstr("input:  2 of 4096 samples not finite (NaN or infinite); the others peak -12.04 dBFS"));

  // --rate names the rate of the demo signal, and may repeat the input's.
  r = Process({"--out", out, "--rate", "44100"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The demo signal lasts four seconds whatever the rate: 4 * 44100 = 176400 frames here, and
  // 192000 at the default 48000 Hz.
  EXPECT_THAT(r.out, HasSubstr("176400 frames, 2 channels at 44100 Hz"));
  r = Process({"--in", in, "--out", out, "--rate", "48000"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vhost::ReadAudioFile(out).sampleRate, 48000);
}

TEST_F(HostRun, ASignalEndsTheHostAndRemovesItsUnfinishedFile)
{
  for (const int sig : {SIGINT, SIGTERM, SIGHUP})
  {
    SCOPED_TRACE(strsignal(sig));
    const std::string out = Path("slow.wav");
    // A long render in small blocks, so that it is still running when the
    // signal comes.
    const std::vector<std::string> args = {VELMORA_HOST_EXE, "process", VELMORA_BUNDLE_PATH, "--out", out,
                                           "--rate",         "768000",  "--block",           "8"};
    // The pointers refer to the strings in args, which has to stay alive and unchanged until the
    // process is spawned.
    std::vector<char*> argv;
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; errors from the host still appear with those of the
    // test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, sig);
    // A signal ignored by the process running the tests, as SIGHUP is under nohup, stays ignored
    // in a spawned program. Resetting it to the default makes the result independent of how the
    // tests were started.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without this flag posix_spawn ignores the set of signals given above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // The unfinished file exists from before the first block until the end.
    for (int i = 0; i < 20000 && Leftovers().empty(); ++i)
      usleep(500);
    // The loop waits at least 10 seconds in total, 20000 times 500 microseconds, and also ends
    // when that runs out. This check tells the two apart, and going on without the file would test
    // nothing.
    ASSERT_THAT(Leftovers(), ::testing::SizeIs(1));
    // Lets the render get further, so that the signal arrives during the work and not just as the
    // file is created.
    usleep(50000);
    ASSERT_EQ(kill(pid, sig), 0);
    int raw = 0;
    // Waiting for the process collects its status and also guarantees that it has ended, so the
    // checks of the folder below cannot run before its cleanup.
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    // The host has to die from the signal itself after cleaning up. Catching it and returning an
    // exit code would hide from a calling shell that the run was interrupted.
    EXPECT_TRUE(WIFSIGNALED(raw)) << "still rendered to the end";
    // WTERMSIG has a meaning only if a signal ended the process, so any other ending is given as
    // 0, which matches none of the three signals.
    EXPECT_EQ(WIFSIGNALED(raw) ? WTERMSIG(raw) : 0, sig);
    EXPECT_THAT(Leftovers(), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(out));
  }
}
