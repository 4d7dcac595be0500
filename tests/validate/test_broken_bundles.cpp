// The validation battery against deliberately broken bundles, and the host
// against damaged ones: each fault must be caught and named, and the host
// must report rather than crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostError.h"
#include "HostModuleFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ProgramOptions;
using velmora::test::ProgramResult;
using velmora::test::RunProgram;
using velmora::test::TempDir;

// Joins the build's VELMORA_BROKEN_DIR with the name and the suffix, so "PadIgnored" gives
// PadIgnored.aaxplugin in that folder. The path is not checked here, so a name in the tables below
// must match its bundle exactly.
std::string Broken(const std::string& name)
{
  return std::string(VELMORA_BROKEN_DIR) + "/" + name + ".aaxplugin";
}

// Takes the arguments by value because the host's path has to go in front: RunProgram starts
// argv[0]. Callers pass only the command and what follows it.
ProgramResult Host(std::vector<std::string> args, const ProgramOptions& options = {})
{
  args.insert(args.begin(), VELMORA_HOST_EXE);
  return RunProgram(args, options);
}

// The line of one check in validate's report, or "".
std::string ReportLine(const std::string& out, const std::string& check)
{
  // Each outcome is padded to six characters, as in the report. The outcomes are tried in this
  // order, not in the order of the report's lines.
  for (const char* outcome : {"PASS  ", "FAIL  ", "SKIP  "})
  {
    // The space after the name keeps a longer check name that merely begins with this one from
    // matching, so callers must pass the full name.
    const size_t at = out.find(std::string(outcome) + check + " ");
    if (at != std::string::npos)
      return out.substr(at, out.find('\n', at) - at);
  }
  // An empty result begins with no outcome, so the callers' tests for "FAIL  " at position 0 fail
  // when the check is absent from the report.
  return {};
}

// Runs the host once for each broken bundle with a single check selected, then looks at the exit
// status, the check's own line and the closing summary. All three must agree that this one check
// failed.
TEST(BrokenBundles, TheBatteryFailsOnEachFaultAndNamesIt)
{
  struct Case
  {
    std::string bundle;
    std::string check;
    std::vector<std::string> extra;
    // Every part must occur, in any order. The parts leave out measured figures that may vary
    // between runs.
    std::vector<std::string> reason; // in the FAIL line
  };
  const Case cases[] = {
    {"RestoreKeepsProcessing",
     "state.restore-sounds-as-set",
     {},
     {"restored from a state", "renders a loud signal differently"}},
    {"RestoreDropsEditor", "state.round-trip", {}, {"the editor part comes back as"}},
    {"PadIgnored",
     "sound.each-parameter-changes-it",
     {},
     {"PAD at normalised 1 changes the output of a loud signal by nothing"}},
    {"DryPhaseInvert",
     "sound.dry-ignores-the-others",
     {},
     {"BYPASS 0 with PHASE INVERT at normalised 1 changes the dry output"}},
    {"SpinLock", "realtime.no-system-call-or-wait", {}, {"the audio thread made", "(first sched_yield"}},
    {"WriteAndSleep", "realtime.no-system-call-or-wait", {}, {"the audio thread made", "(first write"}},
    // The audio thread stops at its first NaN; the changes beside it end at once, with that cause.
    {"NanAfterBlocks",
     "threads.parameter-changes-while-rendering",
     {"--timeout", "120"},
     {"the audio thread's block", "sample 0: nan"}},
    {"Hangs", "automation.sub-block-changes", {"--timeout", "1.5"}, {"did not finish within 1.5 s (--timeout)"}},
  };
  for (const Case& c : cases)
  {
    // For "Hangs" the command becomes validate, the bundle's path, --check
    // automation.sub-block-changes --timeout 1.5.
    std::vector<std::string> args = {"validate", Broken(c.bundle), "--check", c.check};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramResult r = Host(args);
    const std::string line = ReportLine(r.out, c.check);
    // rfind with position 0 tests only the start of the line. This has to come before the
    // expectations, since a skipped check has no failure to show; the case then ends with its line
    // printed and nothing asserted.
    if (line.rfind("SKIP  ", 0) == 0)
    {
      std::printf("%s: %s\n", c.bundle.c_str(), line.c_str()); // the trap is not available in this build
      continue;
    }
    // Exited also requires that no signal ended the host, so a crash of the host itself cannot
    // pass for a reported failure.
    EXPECT_TRUE(r.Exited(1)) << c.bundle << "\n" << r.Both();
    EXPECT_EQ(line.rfind("FAIL  ", 0), 0u) << c.bundle << "\n" << r.Both();
    for (const std::string& part : c.reason)
      EXPECT_NE(line.find(part), std::string::npos) << c.bundle << "\n" << line;
    EXPECT_NE(r.out.find("validate: 1 checks, 0 passed, 1 failed"), std::string::npos) << c.bundle << "\n" << r.out;
  }
}

TEST(BrokenBundles, ACrashWhileRegisteringIsAReportedFailure)
{
  // No --check is given, yet the summary below must count one check: a bundle that fails to load
  // ends the battery there.
  const ProgramResult r = Host({"validate", Broken("CrashingRegistration")});
  EXPECT_TRUE(r.Exited(1)) << r.Both();
  const std::string line = ReportLine(r.out, "bundle.load");
  EXPECT_EQ(line.rfind("FAIL  bundle.load", 0), 0u) << r.out;
  // Died of SIGSEGV; under a sanitizer, which takes the signal, exited or
  // aborted (with abort_on_error).
  EXPECT_TRUE(line.find("crashed with signal 11 (SIGSEGV)") != std::string::npos ||
              line.find("crashed with signal 6 (SIGABRT)") != std::string::npos ||
              line.find("the check's process exited with status") != std::string::npos)
    << line;
  EXPECT_NE(r.out.find("validate: 1 checks, 0 passed, 1 failed"), std::string::npos) << r.out;
}

// --- damaged modules -------------------------------------------------------------

std::string ModuleOf(const std::string& bundle)
{
  return bundle + "/Contents/Linux/Velmora.so";
}

// A copy of the real bundle's module cut to `size` bytes (or left whole with -1),
// or replaced by `bytes`.
void WriteModule(const fs::path& path, long size, const std::string& bytes = {})
{
  fs::create_directories(path.parent_path());
  // Given bytes win over the size. A size of 0 without bytes also comes here and leaves an empty
  // file.
  if (!bytes.empty() || size == 0)
  {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  // The caller reuses one path for all its cases, and copy_file would fail on the existing file
  // without overwrite_existing.
  fs::copy_file(ModuleOf(VELMORA_BUNDLE_PATH), path, fs::copy_options::overwrite_existing);
  if (size > 0)
    fs::resize_file(path, static_cast<uintmax_t>(size));
}

TEST(DamagedModules, AreRefusedBeforeLoadingWithTheReason)
{
  const long whole = static_cast<long>(fs::file_size(ModuleOf(VELMORA_BUNDLE_PATH)));
  struct Case
  {
    long size;
    std::string bytes;
    std::string reason; // "" for a module that passes
  };
  // The first row shows that an intact module passes. One missing byte is enough for a refusal.
  // 100 bytes hold the 64-byte header of a 64-bit ELF file but not its program headers, and 200
  // bytes of 'x' are long enough that the content, not the length, is refused.
  const Case cases[] = {
    {-1, "", ""},
    {whole / 2, "", "past the end of the file"},
    {whole - 1, "", "past the end of the file"},
    {100, "", "program headers end past the end of the file"},
    {0, "", "too short for an ELF header"},
    {0, std::string(200, 'x'), "not an ELF shared object"},
  };
  TempDir dir;
  for (const Case& c : cases)
  {
    const fs::path module = dir / "m.so";
    WriteModule(module, c.size, c.bytes);
    const std::string label = "size " + std::to_string(c.size) + " of " + std::to_string(whole);
    if (c.reason.empty())
    {
      EXPECT_NO_THROW(vhost::RequireIntactModule(module.string(), "B")) << label;
      continue;
    }
    try
    {
      vhost::RequireIntactModule(module.string(), "B");
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << label << ": accepted";
    }
    catch (const vhost::HostError& e)
    {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << label << ": " << e.what();
      // The message must begin with the label given as the second argument, then the module's
      // path.
      EXPECT_EQ(std::string(e.what()).rfind("B: the module " + module.string(), 0), 0u) << e.what();
    }
  }
}

TEST(DamagedModules, EveryCommandReportsACutShortBundleInsteadOfCrashing)
{
  TempDir dir;
  const fs::path bundle = dir / "Velmora.aaxplugin";
  fs::copy(VELMORA_BUNDLE_PATH, bundle, fs::copy_options::recursive);
  // Only the copy is cut, to half its size; the bundle the other tests use stays whole.
  fs::resize_file(ModuleOf(bundle.string()), fs::file_size(ModuleOf(bundle.string())) / 2);
  for (const std::string command : {"describe", "validate", "editor"})
  {
    const ProgramResult r = Host({command, bundle.string()});
    EXPECT_TRUE(r.Exited(1)) << command << "\n" << r.Both();
    // The reason is expected on standard error, not as a check's line in the report on standard
    // output.
    EXPECT_NE(r.err.find("is damaged"), std::string::npos) << command << "\n" << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << command << "\n" << r.err;
  }
}

// --- editor resources ---------------------------------------------------------------

TEST(EditorResources, TheHostNamesWhatTheEditorCannotFindOrDecode)
{
  struct Case
  {
    std::string name;
    std::vector<std::string> remove;  // from the bundle's resources folder
    std::vector<std::string> garbage; // replaced by bytes that are no image
    bool wrongIdentifier;             // the bundle's metadata names another plug-in
    bool musicCopy;                   // the resources also in the Music folder
    // The validate run at the end of the loop must give the same status.
    int status;                       // of editor --snapshot
    std::string message;              // on standard error ("" for none)
  };
  const Case cases[] = {
    {"complete", {}, {}, false, false, 0, ""},
    {"image missing", {"BG.png", "BG@2x.png"}, {}, false, false, 1, "editor resources missing: BG.png: not found"},
    {"image undecodable", {}, {"OS.png", "OS@2x.png"}, false, false, 1, "OS.png cannot be decoded"},
    {"one scale undecodable", {}, {"BKNOB@2x.png"}, false, false, 0, ""},
    {"wrong identifier", {}, {}, true, false, 1, "BG.png: not found; BKNOB.png: not found"},
    {"wrong identifier, Music folder", {}, {}, true, true, 0, ""},
    {"font missing", {"Roboto-Regular.ttf"}, {}, false, false, 0, "warning: editor font missing"},
  };
  for (const Case& c : cases)
  {
    // A new folder for each case, so that files removed or spoiled in one do not carry over to the
    // next.
    TempDir dir;
    const fs::path bundle = dir / "Velmora.aaxplugin", resources = bundle / "Contents" / "Resources";
    fs::copy(VELMORA_BUNDLE_PATH, bundle, fs::copy_options::recursive);
    const fs::path music = dir / "Music";
    // The folder exists in every case and stays empty unless musicCopy is set. XDG_MUSIC_DIR
    // points to it below, so the Music folder of whoever runs the tests does not decide the
    // result.
    fs::create_directories(music);
    if (c.musicCopy)
    {
      fs::create_directories(music / "Velmora");
      fs::copy(resources, music / "Velmora" / "Resources", fs::copy_options::recursive);
    }
    for (const auto& file : c.remove)
      fs::remove(resources / file);
    for (const auto& file : c.garbage)
      std::ofstream(resources / file, std::ios::binary) << "not an image";
    if (c.wrongIdentifier)
      std::ofstream(bundle / "Contents" / "Info.txt")
        << "identifier=com.Dranwick.aax.Other\nname=Velmora\nexecutable=Linux/Velmora.so\nversion=1.0.0\n";
    ProgramOptions options;
    options.env["XDG_MUSIC_DIR"] = music.string();
    // Removed so that the host does not inherit a display from the session running the tests.
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};

    const fs::path snapshot = dir / "panel.png";
    const ProgramResult editor = Host({"editor", bundle.string(), "--snapshot", snapshot.string()}, options);
    EXPECT_TRUE(editor.Exited(c.status)) << c.name << "\n" << editor.Both();
    EXPECT_TRUE(fs::exists(snapshot)) << c.name << ": the snapshot is written whatever is missing";
    // A case without a message must leave standard error entirely empty, so an unexpected warning
    // fails it too.
    if (c.message.empty())
      EXPECT_EQ(editor.err, "") << c.name;
    else
      EXPECT_NE(editor.err.find(c.message), std::string::npos) << c.name << "\n" << editor.err;

    // The battery's editor checks fail exactly when an image is missing.
    const ProgramResult validate = Host({"validate", bundle.string(), "--check", "editor.random"}, options);
    EXPECT_TRUE(validate.Exited(c.status)) << c.name << "\n" << validate.Both();
    if (c.status != 0)
    {
      // The check was selected by the shorter "editor.random", but its line is looked up by the
      // full name, because ReportLine needs a space right after the name.
      EXPECT_NE(ReportLine(validate.out, "editor.random-parameter-sets").find("cannot find or decode its images"),
                std::string::npos)
        << c.name << "\n"
        << validate.out;
    }
  }
}

} // namespace
