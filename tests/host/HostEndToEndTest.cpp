// The command-line host run as a user runs it, on the bundle the build made.

#include <dlfcn.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostAudio.h"
#include "iplug/IPlugAAX_Bundle.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

// What one run of the host left behind. The status is its exit code, or -1 when the shell did not
// exit normally.
struct RunResult
{
  int status;
  std::string out;
  std::string err;
};

// Reads in binary, so state files can be compared byte by byte, zero bytes included. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Wraps an argument for the shell in single quotes, inside which nothing is expanded. A quote in
// the text closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg)
{
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Gives each test a fresh folder of its own and runs the host as a separate process, so a test
// sees only files and text that it caused itself.
class HostRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp writes the unique name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmora-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the host through the shell with both output streams sent to files. Input comes from
  // /dev/null, so a host that tried to read from the terminal would get end of file instead of
  // hanging the test.
  RunResult Host(const std::vector<std::string>& args)
  {
    std::string command = Quote(VELMORA_HOST_EXE);
    for (const auto& arg : args)
      command += " " + Quote(arg);
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    // system returns a wait status, not an exit code: exit code 1 arrives as 256 on Linux, hence
    // the macros below.
    const int raw = std::system(command.c_str());
    // Braced initialisers are evaluated from left to right, and both files are read here before
    // they are removed.
    RunResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // Puts the command and the bundle in front of the caller's options. The vector is taken by
  // value, so the caller's list stays as it was.
  RunResult Process(std::vector<std::string> args)
  {
    args.insert(args.begin(), {"process", VELMORA_BUNDLE_PATH});
    return Host(args);
  }

  // Stores 32-bit float samples, so the input is not rounded on its way to the host and tests may
  // compare samples for equality.
  std::string Write(const std::string& name, const vhost::AudioBuffer& audio)
  {
    const std::string path = (dir / name).string();
    vhost::WriteAudioFile(path, audio, vhost::SampleFormat::Float);
    return path;
  }

  std::string WriteText(const std::string& name, const std::string& text)
  {
    const fs::path path = dir / name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path goes to the host.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

vhost::AudioBuffer Silence(int channels, size_t frames, int rate = 48000)
{
  vhost::AudioBuffer audio;
  audio.sampleRate = rate;
  audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames, 0.0f));
  return audio;
}

// Channel c starts c radians into the sine, so left and right differ and a swapped or doubled
// channel would show. The rate is fixed at 48000 Hz, the default of Silence.
vhost::AudioBuffer Tone(int channels, size_t frames, double hz, double amplitude)
{
  vhost::AudioBuffer audio = Silence(channels, frames);
  for (int c = 0; c < channels; ++c)
    for (size_t i = 0; i < frames; ++i)
      audio.channels[static_cast<size_t>(c)][i] =
        static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0 + c));
  return audio;
}

// Index of the largest magnitude, whatever its sign. The comparison is strict, so the first of
// equal peaks wins; an empty channel gives 0.
size_t PeakIndex(const std::vector<float>& x)
{
  size_t best = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(x[i]) > std::fabs(x[best]))
      best = i;
  return best;
}

// Covers the frames from "from" up to but not including "to". The range must not be empty, since
// the sum is divided by its length.
double Rms(const std::vector<float>& x, size_t from, size_t to)
{
  double sum = 0.0;
  for (size_t i = from; i < to; ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Bundle, ExportsOnlyTheSevenEntryPoints)
{
  // Lists only the dynamic symbols the module defines itself; those it imports from other
  // libraries are left out.
  const std::string command = "nm -D --defined-only '" + std::string(VELMORA_BUNDLE_MODULE_PATH) + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe))
  {
    std::istringstream words(line);
    std::string address, kind, name;
    // A symbol line has three words, such as an address, T and the name. Lines with fewer are
    // passed over.
    if (words >> address >> kind >> name)
      names.push_back(name);
  }
  // The status of the command is known only after pclose. Without this check a failed nm would
  // look like a module with the wrong exports.
  ASSERT_EQ(pclose(pipe), 0);
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ::testing::ElementsAre("ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                                            "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown",
                                            "ACFStartup"));
}

TEST(Bundle, LoadedBundleIsFoundByItsIdentifier)
{
  WDL_String path;
  // The lookup must fail before dlopen. That holds because the other tests load the bundle in the
  // host's process and not in this one.
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Velmora", path));
  void* handle = dlopen(VELMORA_BUNDLE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_TRUE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Velmora", path));
  // The expected path has its symbolic links resolved, so the lookup must answer with the real
  // location even if the build folder is reached through a link.
  EXPECT_EQ(fs::path(path.Get()), fs::canonical(fs::path(VELMORA_BUNDLE_PATH)) / "Contents" / "Resources");
  // With the module still loaded, another identifier or an empty one must not match it.
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("com.Dranwick.aax.Other", path));
  EXPECT_FALSE(iplug::GetLoadedBundleResourcesPath("", path));
  dlclose(handle);
}

TEST_F(HostRun, DescribeShowsTheEffectAsRegistered)
{
  const RunResult r = Host({"describe", VELMORA_BUNDLE_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each entry is looked for on its own, so the order of the lines and anything printed between
  // them are free to change. The leading spaces are part of the match.
  for (const char* line : {"identifier:    com.Dranwick.aax.Velmora", "manufacturer:  Dranwick",
                           "package name:  Velmora", "version:       1.0.0 (0x00010000)",
                           "effect:        com.Dranwick.aax.Velmora", "  category:    0x00000040",
                           "factories:   effect parameters yes, editor yes",
                           "    input stem format:  0x00000001 (1 ch)", "    output stem format: 0x00010002 (2 ch)",
                           "    native type:        'IEF1' 0x49454631", "    offline type:       'IEA2' 0x49454132",
                           "node: MIDI node (transport) \"Transport\" mask 0xFFFF",
                           "      300 Constraint_Location          0x00000001 (1)",
                           "       11 ManufacturerID               0x4472776B ('Drwk')",
                           "       12 ProductID                    0x56656C31 ('Vel1')",
                           "  MasterBypass Master Bypass", "shown as \"20.00dB\"", "8            PHASE INVERT"})
    EXPECT_THAT(r.out, HasSubstr(line));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Velmora Midi")));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("assertion report")));

  const RunResult json = Host({"describe", VELMORA_BUNDLE_PATH, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  // The JSON form is checked as text too, so the order of keys and the absence of spaces count in
  // these matches.
  EXPECT_THAT(json.out, StartsWith("{\"bundle\":"));
  EXPECT_THAT(json.out, HasSubstr("\"effects\":[{\"id\":\"com.Dranwick.aax.Velmora\",\"names\":[\"Velmora\"]"));
  EXPECT_THAT(json.out, HasSubstr("\"name\":\"Oversampling\""));
  // Codes appear in JSON as decimal numbers: 1229276722 is 0x49454632, the bytes of the four
  // letters.
  EXPECT_THAT(json.out, HasSubstr("\"13\":1229276722")); // 'IEF2'
}

TEST_F(HostRun, ImpulsePeaksAtTheReportedLatency)
{
  struct Case
  {
    int channels;
    bool oversampling;
    // Serves both as the latency the host must print and as the frame where the output must peak.
    size_t peak;
  } cases[] = {{1, false, 16}, {2, false, 16}, {1, true, 80}, {2, true, 80}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.channels) + (c.oversampling ? " ch, oversampled" : " ch"));
    vhost::AudioBuffer impulse = Silence(c.channels, 2048);
    // The impulse sits at frame 0, so the index of the output's peak is the delay itself, with
    // nothing to subtract.
    for (auto& channel : impulse.channels)
      channel[0] = 0.01f;
    const std::string in = Write("impulse.wav", impulse), out = Path("out.wav");
    std::vector<std::string> args = {"--in", in, "--out", out};
    if (c.oversampling)
      args.insert(args.end(), {"--set", "oversampling=Oversampling_On"});
    const RunResult r = Process(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("latency reported: " + std::to_string(c.peak) + " samples"));
    const vhost::AudioBuffer result = vhost::ReadAudioFile(out);
    ASSERT_EQ(result.Channels(), c.channels);
    // The output is as long as the input: the delay moves the sound later within the file and adds
    // no frames at its end.
    ASSERT_EQ(result.Frames(), 2048u);
    for (const auto& channel : result.channels)
      EXPECT_EQ(PeakIndex(channel), c.peak);
  }
}

// Compares a run whose output level changes part way with a reference run of the same tone, to
// show that the change starts on its exact frame.
TEST_F(HostRun, AutomationAppliesFromItsFrameBetweenRenderCalls)
{
  const std::string in = Write("tone.wav", Tone(2, 8192, 1000.0, 0.25));
  const RunResult reference = Process({"--in", in, "--out", Path("ref.wav")});
  ASSERT_EQ(reference.status, 0) << reference.err;
  // 8192 frames in blocks of 512 make 16 calls.
  EXPECT_THAT(reference.out, HasSubstr("16 render calls of up to 512 frames"));

  // The comment and the blank line are there on purpose: the automation reader has to skip both.
  const std::string automation = WriteText("auto.txt", "# output drops at frame 3000\n\n3000 output -18\n");
  const RunResult r = Process({"--in", in, "--out", Path("auto.wav"), "--automation", automation});
  ASSERT_EQ(r.status, 0) << r.err;
  // Frame 3000 is no multiple of 512 (five blocks end at 2560), so one call has to stop early
  // there. That makes one call more than in the reference.
  EXPECT_THAT(r.out, HasSubstr("17 render calls of up to 512 frames"));

  const auto ref = vhost::ReadAudioFile(Path("ref.wav"));
  const auto got = vhost::ReadAudioFile(Path("auto.wav"));
  for (int c = 0; c < 2; ++c)
  {
    const auto& a = ref.channels[static_cast<size_t>(c)];
    const auto& b = got.channels[static_cast<size_t>(c)];
    // Up to frame 2999 both runs must agree exactly, although the second one splits its blocks
    // differently.
    for (size_t i = 0; i < 3000; ++i)
      ASSERT_EQ(a[i], b[i]) << "frame " << i;
    // The very first frame after the change already differs, so the new value does not wait for
    // the next full block.
    EXPECT_NE(a[3000], b[3000]);
    // Measured from frame 3500, which leaves 500 frames for the level to settle. A drop of 18 dB
    // is a ratio of about 0.126.
    const double drop = 20.0 * std::log10(Rms(b, 3500, 8192) / Rms(a, 3500, 8192));
    EXPECT_NEAR(drop, -18.0, 0.3);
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
  // Exact equality is possible since the tone was written as float and bypass leaves the samples
  // alone.
  EXPECT_EQ(vhost::ReadAudioFile(Path("a.wav")).channels, tone.channels);

  // Bypassed after one processed block: the input arrives 16 (or 80) frames
  // later, carrying on from the input of the processed block without a gap.
  for (const auto& [oversampling, latency] : {std::pair{"0", size_t{16}}, std::pair{"1", size_t{80}}})
  {
    SCOPED_TRACE(latency);
    // The first 512 frames are one full block, so exactly one block is processed before bypass
    // begins.
    const std::string automation = WriteText("bypass.txt", "512 HOST_BYPASS 1\n");
    r = Process({"--in", in, "--out", Path("b.wav"), "--automation", automation, "--set",
                 std::string("OVERSAMPLING=") + oversampling});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("latency reported: " + std::to_string(latency) + " samples"));
    const auto out = vhost::ReadAudioFile(Path("b.wav"));
    for (int c = 0; c < 2; ++c)
    {
      const auto& x = tone.channels[static_cast<size_t>(c)];
      const auto& y = out.channels[static_cast<size_t>(c)];
      // Earlier frames hold processed sound and are not compared. At a latency of 16, y[512] must
      // be x[496], and at 80 it must be x[432]: both were input to the processed block, so the
      // delay has to be filled while processing, not only once bypass is on.
      for (size_t i = 512; i < 4096; ++i)
        ASSERT_EQ(y[i], x[i - latency]) << i;
    }
  }
}

TEST_F(HostRun, StateIsSavedRestoredAndShown)
{
  const RunResult fresh = Host({"state", VELMORA_BUNDLE_PATH});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  // The state is 12 bytes for the editor and nine doubles of 8 bytes: 12 + 72 = 84. BOOST comes
  // first, at offset 12, and its default of 20 is stored low byte first as six zeros, then 34 40.
  // The dump therefore shows 34 40 at offsets 18 and 19.
  EXPECT_THAT(fresh.out, HasSubstr("state chunk: 84 bytes\n0000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                                   "0010  00 00 34 40 00 00"));
  EXPECT_THAT(fresh.out, HasSubstr("MODE           value 0          normalised 0          shown as \"0\", in the "
                                   "editor \"MIC\""));

  const std::string a = Path("a.state"), b = Path("b.state");
  // No --in is given, so the demo signal is processed. "mode=di" also shows that names are matched
  // in any case and that a setting can be given by its text.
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
  // Loading a state and saving it at once must give the same file, byte for byte.
  EXPECT_EQ(ReadText(a), ReadText(b));

  // A short state restores what it holds and says so.
  const std::string full = ReadText(a);
  // 25 bytes are the 12 of the editor, the 8 of BOOST and only 5 of the 8 of OUTPUT, so OUTPUT is
  // the parameter that is cut.
  const std::string shortState = WriteText("short.state", full.substr(0, 25));
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", shortState, "--save", Path("c.state")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("25 bytes (a full state is 84): editor part and 1 parameter values read (BOOST); "
                               "OUTPUT was incomplete and got 0 brought into its range; the later parameters kept "
                               "their values"));
  const std::string c = ReadText(Path("c.state"));
  // The state is written back at full size, however short the one that was loaded.
  ASSERT_EQ(c.size(), 84u);
  // The first 20 bytes are the editor part and BOOST, the pieces that were complete.
  EXPECT_EQ(c.substr(0, 20), full.substr(0, 20));

  // An editor scale that is not a number comes back with its very bits.
  std::string nanScale = full;
  // Low byte first this is 0xFFC12345: all exponent bits set and a fraction that is not zero, so
  // it is not a number. Replacing it with a standard NaN would lose the fraction bits.
  const char bits[4] = {'\x45', '\x23', '\xC1', '\xFF'};
  // The scale is the 4-byte float at offset 8, the last item of the 12-byte editor part.
  nanScale.replace(8, 4, bits, 4);
  const std::string d = WriteText("nan-scale.state", nanScale);
  r = Host({"state", VELMORA_BUNDLE_PATH, "--load", d, "--save", Path("e.state")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(Path("e.state")), nanScale);
}

TEST_F(HostRun, DemoSignalWithoutInputAndIntegerFormats)
{
  const RunResult r = Process({"--out", Path("demo.wav"), "--format", "pcm24"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 192000 frames at 48000 Hz are 4 seconds.
  EXPECT_THAT(r.out, HasSubstr("processed the built-in demo signal: 192000 frames, 2 channels at 48000 Hz"));
  EXPECT_THAT(r.out, HasSubstr("wrote " + Path("demo.wav") + " (24-bit PCM WAV)"));
  // libsndfile expects the format field to be zero when a file is opened for reading, and sf_open
  // then fills the struct in.
  SF_INFO info{};
  // Opened with libsndfile itself, so the stored format is judged without the host's own reader.
  SNDFILE* file = sf_open(Path("demo.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  EXPECT_EQ(info.channels, 2);
  const auto demo = vhost::ReadAudioFile(Path("demo.wav"));
  // A file of the right format could still be silent; this level rules that out.
  EXPECT_GT(vhost::MeasureLevel(demo).rms, 0.01);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(HostRun, ErrorsEndWithOneLineAndLeaveNoOutput)
{
  const std::string in = Write("in.wav", Tone(1, 1024, 440.0, 0.1));
  const std::string three = Write("three.wav", Silence(3, 256));
  const std::string text = WriteText("notaudio.wav", "this is not audio\n");
  const std::string badAutomation = WriteText("bad.txt", "0 BOOST 30\n100 LOUDNESS 3\n");
  fs::create_directories(dir / "Empty.aaxplugin");
  // Finds the file of the maths library through one of its functions. It is a real shared library
  // that loads but has no plug-in entry point, which the third case needs.
  Dl_info libm{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&cos), &libm), 0);
  const std::string out = Path("out.wav");

  // One failing command line and a piece of the message it must print. The arguments are complete
  // and include the command, so the cases go through Host and not Process.
  struct Case
  {
    std::vector<std::string> args;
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
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--format", "mp3"}, "bad --format 'mp3'"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--block", "0"}, "bad --block 0"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--load-state", Path("none.state")},
     "cannot read state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", Path("no/such/folder/out.wav")}, "cannot write output file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--save-state", Path("no/such/x.state")},
     "cannot write state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", out, "--loudness"}, "--loudness"},
    {{"state", VELMORA_BUNDLE_PATH, "--load", dir.string()}, "cannot read state file"},
    {{"process", VELMORA_BUNDLE_PATH, "--in", in, "--out", dir.string()},
     "cannot write output file " + dir.string() + ": it is a folder"},
    {{"state", VELMORA_BUNDLE_PATH, "--save", dir.string()}, "cannot write state file " + dir.string() + ": it is a folder"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    const RunResult r = Host(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.err, StartsWith("velmora-host: error: "));
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // Exactly one line break means one line of error, with no usage text or second message behind
    // it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Checked after each case, including those that fail on a later step: when the state file
    // cannot be written, the audio file must not be left behind either.
    EXPECT_FALSE(fs::exists(out));
    // Searches subfolders as well for leftovers with ".part" in their path. The test folder's own
    // name has no dot, so it cannot match.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
}

} // namespace
