// The host's editor command end to end: the real velmora-host on the real
// bundle, off screen and, under Xvfb, in a real X11 window.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "EditorTestSupport.h"
#include "resources/PanelGeometry.h"
#include "support/RunProgram.h"

// Last: Xlib's macros (None, Status, Success) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace edtest {
namespace {

using velmora::test::ProgramOptions;
using velmora::test::ProgramResult;
using velmora::test::RunProgram;

// Makes one shell word of any text. Inside single quotes the shell takes everything literally
// except the quote itself, so each one closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that cannot be opened gives an empty string, so a script that failed early still gets as
// far as the checks that print its output.
std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The tool's path from $PATH, or empty when it is not installed.
std::string FindTool(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
  {
    // An empty entry in PATH means the current folder, as it does for the shell.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    // Folders can carry the execute permission too, so access alone would accept a folder with the
    // tool's name.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate))
      return candidate.string();
  }
  return {};
}

bool HaveTool(const char* name)
{
  return !FindTool(name).empty();
}

ProgramResult RunEditor(const std::vector<std::string>& args, const ProgramOptions& options = {})
{
  std::vector<std::string> argv{VELMORA_HOST_EXE, "editor"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

// Runs a command under a virtual X server (xvfb-run with its options).
ProgramResult RunInXvfb(const std::vector<std::string>& xvfbOptions, const std::vector<std::string>& command,
                        const ProgramOptions& options = {})
{
  // FindTool gives an empty string for a missing xvfb-run, so the callers check for the tool and
  // skip the test before they get here.
  std::vector<std::string> argv{FindTool("xvfb-run")};
  argv.insert(argv.end(), xvfbOptions.begin(), xvfbOptions.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return RunProgram(argv, options);
}

// Counts line ends, so a message without its final newline counts as 0 lines and fails a check for
// exactly one.
int CountLines(const std::string& text)
{
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Finds the line that starts with the name and a space, so a longer name with the same beginning
// does not match. Without such a line the result is empty, and a search for a value in it then
// fails the caller's check.
std::string LineOf(const std::string& out, const std::string& name)
{
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + " ", 0) == 0)
      return line;
  return {};
}

TEST(EditorHostCommand, GesturesChangeParametersAndTheSnapshotShowsThem)
{
  TempDir dir;
  const std::string shot = (dir.Path() / "p.png").string();
  const std::string state = (dir.Path() / "s.bin").string();
  const ProgramResult r = RunEditor({VELMORA_BUNDLE_PATH, "--gesture", "click 698,77", "drag 162,92 0,-60",
                                     "wheel 330,103 1", "dblclick 800,77", "rclick 900,77", "drag 475,92 0,-60 shift",
                                     "wait 250", "--snapshot", shot, "--screen-scale", "2", "--save-state", state});
  ASSERT_EQ(r.status, 0) << r.err;
  // The space after the number belongs to the check: without it, "value 1" would also match 10 or
  // 1.5.
  EXPECT_NE(LineOf(r.out, "HPF").find("value 1 "), std::string::npos) << r.out;
  // Dragging up by 60 points gives 0.25, so the whole range takes 240 points. The drag of 30
  // points in the real window below gives 0.125 at the same rate.
  EXPECT_NE(LineOf(r.out, "BOOST").find("normalised 0.25 "), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "MODE").find("\"LINE\""), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "PAD").find("value 0 "), std::string::npos) << "the double click stepped twice";
  EXPECT_NE(LineOf(r.out, "BYPASS").find("value 1 "), std::string::npos) << "the right click did nothing";
  // With shift held the drag is finer. The same 60 points that move BOOST by 0.25 leave OUTPUT at
  // 0.525, which fits a tenth of that added to 0.5.
  EXPECT_NE(LineOf(r.out, "OUTPUT").find("normalised 0.525 "), std::string::npos) << r.out;
  APIBitmap png;
  ASSERT_TRUE(DecodeImageFile(shot.c_str(), png));
  // The snapshot is in pixels: at screen scale 2 the panel of 1043 x 243 points becomes 2086 x
  // 486.
  EXPECT_EQ(png.mWidthPx, 2086);
  EXPECT_EQ(png.mHeightPx, 486);
  std::ifstream saved(state, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // 12 bytes for the editor's size and scale, then nine doubles of 8 bytes.
  ASSERT_EQ(bytes.size(), 84u);
  double hpf = 0.0;
  // HPF is the fifth double: 12 + 4 * 8 = 44.
  std::memcpy(&hpf, bytes.data() + 44, 8);
  EXPECT_EQ(hpf, 1.0);
}

TEST(EditorHostCommand, ScaleAndResizeGesture)
{
  TempDir dir;
  const std::string shot = (dir.Path() / "p.png").string();
  const std::string state = (dir.Path() / "s.bin").string();
  ProgramResult r = RunEditor({VELMORA_BUNDLE_PATH, "--scale", "1.5", "--snapshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  // 1043 * 1.5 = 1564.5 and 243 * 1.5 = 364.5, both rounded up.
  EXPECT_NE(r.out.find("editor: 1565 x 365 screen points, scale 1.5"), std::string::npos) << r.out;
  APIBitmap png;
  ASSERT_TRUE(DecodeImageFile(shot.c_str(), png));
  EXPECT_EQ(png.mWidthPx, 1565);

  // The handle dragged from the corner (1033, 233) to (1549.5, 349.5): scale 1.5.
  r = RunEditor({VELMORA_BUNDLE_PATH, "--gesture", "resize 1549.5,349.5", "--save-state", state});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scale 1.5"), std::string::npos) << r.out;
  std::ifstream saved(state, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 84u);
  int32_t w = 0, h = 0;
  float scale = 0.f;
  std::memcpy(&w, bytes.data(), 4);
  std::memcpy(&h, bytes.data() + 4, 4);
  std::memcpy(&scale, bytes.data() + 8, 4);
  // The state keeps the size and the scale apart. Dragging the corner handle changes only the
  // scale, so width and height are still the design's and not 1565 x 365.
  EXPECT_EQ(w, 1043);
  EXPECT_EQ(h, 243);
  EXPECT_FLOAT_EQ(scale, 1.5f);
}

// The editor's files are looked up in the loaded bundle's resources folder
// first and in the shared Music folder only for what the bundle lacks.
TEST(EditorHostCommand, TheBundlesResourcesComeBeforeTheMusicFolder)
{
  TempDir dir;
  // Every call starts a host process of its own, so no image loaded for one snapshot can serve the
  // next. The checks inside are EXPECT because the fatal ASSERT forms cannot be used in a function
  // that returns a value.
  auto snapshot = [&](const std::string& bundle, const std::string& name) {
    const fs::path shot = dir.Path() / name;
    const ProgramResult r = RunEditor({bundle, "--snapshot", shot.string()});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    APIBitmap png;
    EXPECT_TRUE(DecodeImageFile(shot.c_str(), png)) << name;
    return png.mPixels;
  };
  std::vector<uint8_t> reference;
  {
    // With nothing in the Music folder, the reference can only come from the bundle's own images.
    MusicFolder emptyMusic;
    reference = snapshot(VELMORA_BUNDLE_PATH, "reference.png");
    // If every snapshot failed, the comparisons below would find empty equal to empty and pass.
    ASSERT_FALSE(reference.empty());
  }

  // A Music folder with a background of its own: the bundle's still wins.
  {
    MusicFolder music;
    // The image has the panel's full size, so using it by mistake would change the snapshot.
    WriteTestPNG(music.Resources() / "BG.png", velmora::panel::kWidth, velmora::panel::kHeight);
    EXPECT_EQ(snapshot(VELMORA_BUNDLE_PATH, "music-bg.png"), reference) << "the Music folder's BG.png was used";
  }

  // A bundle without resources takes them all from the Music folder.
  const fs::path bare = dir.Path() / "Bare.aaxplugin";
  fs::create_directories(bare / "Contents");
  // Only the binary folder and Info.txt are copied. Leaving out the resources is what sends the
  // lookup on to the Music folder.
  fs::copy(fs::path(VELMORA_BUNDLE_PATH) / "Contents" / "Linux", bare / "Contents" / "Linux",
           fs::copy_options::recursive);
  fs::copy_file(fs::path(VELMORA_BUNDLE_PATH) / "Contents" / "Info.txt", bare / "Contents" / "Info.txt");
  MusicFolder music;
  music.AddArt();
  EXPECT_EQ(snapshot(bare.string(), "bare.png"), reference);
}

TEST(EditorHostCommand, UserErrorsGiveOneLineAndFail)
{
  TempDir dir;
  // A copy of the bundle without its resources.
  const fs::path bare = dir.Path() / "Bare.aaxplugin";
  fs::create_directories(bare / "Contents");
  fs::copy(fs::path(VELMORA_BUNDLE_PATH) / "Contents" / "Linux", bare / "Contents" / "Linux",
           fs::copy_options::recursive);
  fs::copy_file(fs::path(VELMORA_BUNDLE_PATH) / "Contents" / "Info.txt", bare / "Contents" / "Info.txt");
  MusicFolder emptyMusic; // and nothing in the shared location

  struct Case
  {
    std::vector<std::string> args;
    ProgramOptions options;
    std::string message;
  };
  ProgramOptions noDisplay;
  // On a desktop DISPLAY is usually set, and the host would open a real window instead of
  // reporting the error.
  noDisplay.unsetEnv = {"DISPLAY"};
  const std::string missingDir = (dir.Path() / "no" / "such" / "folder" / "p.png").string();
  // The two snapshot cases fail in different ways: one path lies in folders that do not exist, the
  // other names an existing folder. The second gesture is a known one that lacks its distance.
  const Case cases[] = {
    {{VELMORA_BUNDLE_PATH, "--window"}, noDisplay, "DISPLAY"},
    {{VELMORA_BUNDLE_PATH, "--snapshot", missingDir}, {}, "cannot write snapshot"},
    {{VELMORA_BUNDLE_PATH, "--snapshot", dir.Path().string()}, {}, "cannot write snapshot"},
    {{VELMORA_BUNDLE_PATH, "--gesture", "poke 1,2"}, {}, "bad gesture 'poke 1,2'"},
    {{VELMORA_BUNDLE_PATH, "--gesture", "drag 1,2"}, {}, "bad gesture"},
    {{VELMORA_BUNDLE_PATH, "--screen-scale", "3"}, {}, "--screen-scale"},
    {{VELMORA_BUNDLE_PATH, "--scale", "-1"}, {}, "--scale"},
    {{VELMORA_BUNDLE_PATH, "--scale", "0"}, {}, "--scale"},
    {{VELMORA_BUNDLE_PATH, "--window", "--gesture", "click 1,1"}, {}, "off screen only"},
    {{(dir.Path() / "Nothing.aaxplugin").string()}, {}, "Nothing.aaxplugin"},
  };
  for (const Case& c : cases)
  {
    const ProgramResult r = RunEditor(c.args, c.options);
    EXPECT_NE(r.status, 0) << c.message;
    // Exactly one line, and the check for position 0 below makes it begin with the host's prefix.
    // Together they rule out library warnings or a second message around the error.
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("velmora-host: error: "), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "x.png")) << "no partial output";
  // Without its files the editor still opens: the snapshot is written, and
  // the missing files are named.
  const ProgramResult bareRun = RunEditor({bare.string(), "--snapshot", (dir.Path() / "x.png").string()});
  EXPECT_NE(bareRun.status, 0);
  EXPECT_EQ(bareRun.err.find("velmora-host: error: editor resources missing: BG.png: not found"), 0u) << bareRun.err;
  EXPECT_TRUE(fs::exists(dir.Path() / "x.png"));
  // No file with .part- in its name may stay behind, neither from the failed snapshots nor from
  // the one that was written.
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

// --- the real window under Xvfb ----------------------------------------------------------

uint32_t BigEndian32(const unsigned char* p)
{
  // Each byte is widened before the shift. As a plain int, a first byte of 128 or more shifted by
  // 24 would run into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The pixels of an xwd dump of a 24/32-bit TrueColor screen, as RGBA rows.
bool ReadXwd(const fs::path& path, int& width, int& height, std::vector<unsigned char>& rgba)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed part of an xwd header is 25 fields of 4 bytes, and the fields read below all lie
  // within those 100 bytes.
  if (f.size() < 100)
    return false;
  const uint32_t headerSize = BigEndian32(&f[0]);
  width = static_cast<int>(BigEndian32(&f[16]));
  height = static_cast<int>(BigEndian32(&f[20]));
  const uint32_t byteOrder = BigEndian32(&f[28]);
  const uint32_t bitsPerPixel = BigEndian32(&f[44]);
  const uint32_t bytesPerLine = BigEndian32(&f[48]);
  const uint32_t redMask = BigEndian32(&f[56]);
  const uint32_t ncolors = BigEndian32(&f[76]);
  // The header size already includes the window name that follows the fixed fields. After it comes
  // a colour table with 12 bytes per entry, and then the pixels.
  const size_t start = headerSize + ncolors * 12u;
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) ||
      f.size() < start + static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height))
    return false;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const size_t stride = bitsPerPixel / 8u;
      // Rows are stepped by the file's own line length, not by width times stride, because a row
      // may end in padding.
      const unsigned char* p = &f[start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * stride];
      uint32_t v = 0;
      // Puts the pixel together with its most significant byte first, whichever order the file
      // uses. With the low byte first, the bytes 33 22 11 00 (hex) give 0x00112233, so red is
      // 0x11, green 0x22 and blue 0x33.
      for (size_t b = 0; b < stride; ++b)
        v |= uint32_t{p[byteOrder ? b : stride - 1 - b]} << (8u * (stride - 1 - b));
      unsigned char* o = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
      // The red mask tells which end of the pixel holds red. Green is in the middle either way, so
      // only the outer two channels swap.
      const bool redHigh = redMask == 0xFF0000u;
      o[0] = static_cast<unsigned char>(redHigh ? (v >> 16) : v);
      o[1] = static_cast<unsigned char>(v >> 8);
      o[2] = static_cast<unsigned char>(redHigh ? v : (v >> 16));
      o[3] = 255;
    }
  return true;
}

TEST(EditorWindow, ClickAndDragInTheRealWindow)
{
  for (const char* tool : {"xvfb-run", "xdotool", "xwd", "Xvfb"})
    if (!HaveTool(tool))
      GTEST_SKIP() << tool << " is not installed";

  TempDir dir;
  const fs::path state = dir.Path() / "window.state", out = dir.Path() / "host.out", xwd = dir.Path() / "screen.xwd";
  const fs::path script = dir.Path() / "window.sh";
  {
    // The inner block closes the file at its end, so the whole script is on disk before bash reads
    // it.
    std::ofstream s(script);
    // The host runs in the background while the script polls, up to 100 times 0.1 s, until the
    // window exists and the output says it is open; otherwise it exits with 3. The pointer then
    // goes from 92 up to 62 in steps of 5, so that the panel sees a drag and not one jump. The
    // screen is dumped before the window closes. The final wait makes the host's exit status the
    // script's own, which is the status checked below.
    s << "set -u\n"
      << Quote(VELMORA_HOST_EXE) << " editor " << Quote(VELMORA_BUNDLE_PATH) << " --window --save-state "
      << Quote(state.string()) << " >" << Quote(out.string()) << " 2>&1 &\n"
      << "pid=$!\n"
      << "wid=''\n"
      << "for i in $(seq 100); do wid=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n1); "
         "[ -n \"$wid\" ] && grep -q 'open' "
      << Quote(out.string()) << " && break; sleep 0.1; done\n"
      << "[ -n \"$wid\" ] || { echo 'no window'; cat " << Quote(out.string()) << "; kill $pid; exit 3; }\n"
      << "sleep 0.5\n"
      // HPF: a click. BOOST: press, move up 30 points in steps, release.
      << "xdotool mousemove 698 77 click 1\n"
      << "sleep 0.2\n"
      << "xdotool mousemove 162 92 mousedown 1\n"
      << "for y in 87 82 77 72 67 62; do xdotool mousemove 162 $y; sleep 0.03; done\n"
      << "xdotool mouseup 1\n"
      << "xdotool mousemove 600 230\n"
      << "sleep 2\n" // the bubble fades away
      << "xwd -root -silent >" << Quote(xwd.string()) << "\n"
      << "xdotool windowclose $wid 2>/dev/null || kill $pid\n"
      << "for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      << "kill $pid 2>/dev/null\n"
      << "wait $pid\n";
  }
  // -a takes a free display number. The screen is larger than the panel and has a depth that
  // ReadXwd can read. With -noreset the server keeps its state when its last client disconnects,
  // which can happen between the separate xdotool calls.
  const ProgramResult r = RunInXvfb({"-a", "-s", "-screen 0 1280x400x24 -noreset"}, {"/bin/bash", script.string()});
  const std::string hostOut = ReadAll(out);
  ASSERT_EQ(r.status, 0) << r.out << r.err << hostOut;
  EXPECT_NE(LineOf(hostOut, "HPF").find("value 1 "), std::string::npos) << hostOut;
  const std::string boost = LineOf(hostOut, "BOOST");
  EXPECT_NE(boost.find("normalised 0.125 "), std::string::npos) << hostOut;

  // The screen shows what the same state renders off screen.
  const std::string shot = (dir.Path() / "offscreen.png").string();
  // The state saved by the window run is loaded here, so both pictures show the same parameter
  // values, including those set by the mouse.
  const ProgramResult ref = RunEditor({VELMORA_BUNDLE_PATH, "--load-state", state.string(), "--snapshot", shot});
  ASSERT_EQ(ref.status, 0) << ref.err;
  APIBitmap expected;
  ASSERT_TRUE(DecodeImageFile(shot.c_str(), expected));
  int w = 0, h = 0;
  std::vector<unsigned char> screen;
  ASSERT_TRUE(ReadXwd(xwd, w, h, screen))
    << "cannot read " << xwd << " (" << (fs::exists(xwd) ? fs::file_size(xwd) : 0) << " bytes)\n"
    << r.out << r.err;
  // The dump covers the whole screen. The comparison starts at its top left corner, where the
  // window is expected, and needs the screen to be at least as large as the panel.
  ASSERT_GE(w, expected.mWidthPx);
  ASSERT_GE(h, expected.mHeightPx);
  size_t far = 0;
  for (int y = 0; y < expected.mHeightPx; ++y)
    for (int x = 0; x < expected.mWidthPx; ++x)
      for (int c = 0; c < 3; ++c)
      {
        // The two pictures have different row lengths, w here and the snapshot's width below, so
        // each needs its own index. Only red, green and blue are compared, not alpha.
        const int a = screen[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u + c];
        const int b =
          expected
            .mPixels[(static_cast<size_t>(y) * static_cast<size_t>(expected.mWidthPx) + static_cast<size_t>(x)) * 4u +
                     c];
        far += std::abs(a - b) > 24;
      }
  // Small differences in drawing are allowed: at most 24 steps do not count, and fewer than 0.2
  // percent of the colour values may differ by more. For 1043 x 243 that is 760347 / 500 = 1520.
  EXPECT_LT(far, static_cast<size_t>(expected.mWidthPx * expected.mHeightPx * 3 / 500)) << "pixels differ";
}

// The window may go at any moment (here destroyed from outside while the
// panel redraws during a drag): the host ends as after a normal close,
// with the values printed, and no X error ends it.
TEST(EditorWindow, DestroyedWhileDrawingEndsCleanly)
{
  for (const char* tool : {"xvfb-run", "xdotool", "Xvfb"})
    if (!HaveTool(tool))
      GTEST_SKIP() << tool << " is not installed";

  TempDir dir;
  // The script goes through four rounds and closes the window 0.2, 0.4, 0.6 and 0.8 s into a drag
  // that runs in the background, so that the loss meets the drawing at different moments. It waits
  // for the drag to end and releases the button, or the next round would start with it held down.
  // Exit status 3 means no window appeared, 4 that no values were printed, and 5 that the host
  // itself failed.
  const fs::path script = dir.Path() / "destroy.sh", out = dir.Path() / "host.out";
  {
    std::ofstream s(script);
    // Under AddressSanitizer the leak check at exit stops every thread of the
    // process, and with the software GL's workers still winding down its
    // tracer can crash on a busy machine. This test is about the window going
    // away mid-draw, so the host runs here without the leak check (the
    // off-screen editor tests keep it).
    s << "set -u\n"
      << "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"\n"
      << "for round in 1 2 3 4; do\n"
      << "  " << Quote(VELMORA_HOST_EXE) << " editor " << Quote(VELMORA_BUNDLE_PATH) << " --window >"
      << Quote(out.string()) << " 2>&1 &\n"
      << "  pid=$!\n"
      << "  wid=''\n"
      << "  for i in $(seq 100); do wid=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n1); "
         "[ -n \"$wid\" ] && grep -q 'open' "
      << Quote(out.string()) << " && break; sleep 0.1; done\n"
      << "  [ -n \"$wid\" ] || { echo \"round $round: no window\"; cat " << Quote(out.string())
      << "; kill $pid; exit 3; }\n"
      << "  xdotool mousemove 162 92 mousedown 1\n"
      << "  for y in $(seq 90 -1 40); do xdotool mousemove 162 $y; done &\n"
      << "  sleep 0.$((round * 2))\n"
      << "  xdotool windowclose $wid\n"
      << "  wait $!\n"
      << "  xdotool mouseup 1\n"
      << "  for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      << "  kill $pid 2>/dev/null\n"
      << "  wait $pid\n"
      << "  status=$?\n"
      << "  grep -q '^BOOST ' " << Quote(out.string()) << " || { echo \"round $round: no values\"; cat "
      << Quote(out.string()) << "; exit 4; }\n"
      << "  [ $status -eq 0 ] || { echo \"round $round: status $status\"; cat " << Quote(out.string())
      << "; exit 5; }\n"
      << "done\n";
  }
  // Its own range of display numbers, apart from the other window tests.
  const ProgramResult r =
    RunInXvfb({"-n", "130", "-a", "-s", "-screen 0 1280x400x24 -noreset"}, {"/bin/bash", script.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// An X11 window counts pixels. On a screen that the desktop announces at 192
// dpi (screen scale 2) the editor's window, and the size it asks of its
// parent, are its size in points times two. The test runs itself again
// inside Xvfb, where it sets the screen's X resources before the editor
// connects.
TEST(EditorWindow, ADenseScreenGetsAWindowOfItsPixelSize)
{
  // The variable tells the two runs apart. The outer run only starts the inner one and judges its
  // result; without the variable the inner run would start yet another.
  if (!std::getenv("VELMORA_EDITOR_IN_XVFB"))
  {
    for (const char* tool : {"xvfb-run", "Xvfb"})
      if (!HaveTool(tool))
        GTEST_SKIP() << tool << " is not installed";
    // The path of the running test program itself, however it was started.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    ProgramOptions inXvfb;
    inXvfb.env["VELMORA_EDITOR_IN_XVFB"] = "1";
    const ProgramResult r =
      RunInXvfb({"-n", "160", "-a", "-s", "-screen 0 1280x400x24 -noreset"},
                {self, "--gtest_filter=EditorWindow.ADenseScreenGetsAWindowOfItsPixelSize"}, inXvfb);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // A status of 0 is not enough: a run whose filter matches nothing, or whose test is skipped,
    // can also end with 0. The filter repeats this test's name, so renaming the test means
    // changing both.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    return;
  }

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window root = RootWindow(display, DefaultScreen(display));
  const std::string resources = "Xft.dpi:\t192\n";
  // Xlib reads this property of the root window when a connection is opened, so it has to be in
  // place before the editor makes its own. 192 dpi against the usual 96 gives the screen scale of
  // 2.
  XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
  const Window top = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
  XMapWindow(display, top);
  // Requests wait in this connection's buffer until they are flushed. Without the sync the editor,
  // on its own connection, could ask for a parent window or a property that the server does not
  // know yet.
  XSync(display, False);

  struct WindowContainer : TestViewContainer
  {
    explicit WindowContainer(Window w) : window(w) {}
    int32_t GetType() override { return AAX_eViewContainer_Type_XWindow; }
    // An X window is a number and not an address. It only travels in the pointer and must never be
    // dereferenced.
    void* GetPtr() override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    Window window;
  } container(top);

  MusicFolder music;
  music.AddArt();
  EditorHost host;
  ASSERT_EQ(host.GUI().SetViewContainer(&container), AAX_SUCCESS);
  ASSERT_NE(host.Plug().GetUI(), nullptr);
  EXPECT_EQ(host.G().GetScreenScale(), 2.f);

  // The editor's window, once the server has its latest size (the editor
  // talks to the server on a connection of its own).
  auto childSize = [&](int expectW, int expectH) {
    std::pair<int, int> size{0, 0};
    // Asks up to 100 times with 10 ms between, about a second in all. If the expected size never
    // comes, the last one seen is returned, so the failure message shows it.
    for (int attempt = 0; attempt < 100 && size != std::make_pair(expectW, expectH); ++attempt)
    {
      XSync(display, False);
      Window rootReturn = 0, parentReturn = 0, *children = nullptr;
      unsigned int n = 0;
      // The editor's window is the only child expected under the parent. With none or several
      // there is nothing definite to measure, and the loop tries again.
      if (XQueryTree(display, top, &rootReturn, &parentReturn, &children, &n) && n == 1)
      {
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(display, children[0], &rootReturn, &x, &y, &w, &h, &border, &depth);
        size = {static_cast<int>(w), static_cast<int>(h)};
      }
      // XQueryTree allocates the list of children, and the caller has to free it on every attempt.
      if (children)
        XFree(children);
      if (size != std::make_pair(expectW, expectH))
        usleep(10000);
    }
    return size;
  };
  // The expected sizes are 2086 x 486 and, at 1.5, 3129 x 729; a window may be larger than the
  // 1280 x 400 screen. The editor opens at scale 1, so the first Resize changes nothing and that
  // round checks the sizes set while opening.
  for (float scale : {1.f, 1.5f})
  {
    host.G().Resize(1043, 243, scale);
    const int w = static_cast<int>(std::lround(1043 * scale * 2)), h = static_cast<int>(std::lround(243 * scale * 2));
    EXPECT_EQ(childSize(w, h), std::make_pair(w, h)) << "scale " << scale;
    EXPECT_EQ(host.G().PixelWidth(), w);
    ASSERT_FALSE(container.viewSizes.empty());
    EXPECT_EQ(container.viewSizes.back().horz, w) << "scale " << scale;
    EXPECT_EQ(container.viewSizes.back().vert, h) << "scale " << scale;
    // The size the plug-in reports when asked has to be in pixels too, like the one it requested
    // from its container.
    AAX_Point size;
    host.GUI().GetViewSize(&size);
    EXPECT_EQ(size.horz, w);
    EXPECT_EQ(size.vert, h);
  }
  // The editor is detached first, because destroying the parent window also destroys its children,
  // and the editor would be left with a window that no longer exists.
  host.GUI().SetViewContainer(nullptr);
  XDestroyWindow(display, top);
  XCloseDisplay(display);
}

} // namespace
} // namespace edtest
