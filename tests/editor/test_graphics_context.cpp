// The editor's graphics context: the factory's values, the remembered size
// and scale on reopening, the resource lookup and image loading.

#include <cmath>
#include <fstream>
#include <limits>

#include "EditorTestSupport.h"
#include "igraphics/IGraphicsPaths.h"

namespace edtest {
namespace {

// --- factory ------------------------------------------------------------------------

TEST(EditorGraphicsFactory, FirstContextHasTheDesignValues)
{
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());
  // The checks below call through this pointer, so a null context has to end the test here.
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 1043);
  EXPECT_EQ(g->Height(), 243);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_EQ(g->GetDrawScale(), 1.0f);
  EXPECT_EQ(g->GetMinScale(), 0.5f);
  EXPECT_EQ(g->GetMaxScale(), 2.0f);
  EXPECT_STREQ(g->GetBundleID(), "com.Dranwick.aax.Velmora");
  EXPECT_STREQ(g->GetSharedResourcesSubPath(), "Velmora");
  EXPECT_EQ(g->NControls(), 0) << "the factory lays nothing out";
}

TEST(EditorGraphicsFactory, MakeGraphicsTakesItsArguments)
{
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(MakeGraphics(instance.Plug(), 800, 600, 30, 2.0f));
  EXPECT_EQ(g->Width(), 800);
  EXPECT_EQ(g->Height(), 600);
  EXPECT_EQ(g->FPS(), 30);
  EXPECT_EQ(g->GetDrawScale(), 2.0f);
  // The limits follow the scale that was passed in, half of it and twice it: 2.0 gives 1.0 to 4.0,
  // just as 1.0 gave 0.5 to 2.0 in the test above.
  EXPECT_EQ(g->GetMinScale(), 1.0f);
  EXPECT_EQ(g->GetMaxScale(), 4.0f);
  EXPECT_STREQ(g->GetBundleID(), "com.Dranwick.aax.Velmora");
  EXPECT_STREQ(g->GetSharedResourcesSubPath(), "Velmora");
}

TEST(EditorGraphicsFactory, ResizeClampsAndIgnoresNoChange)
{
  MusicFolder music;
  EditorHost host;
  host.Open();
  IGraphics& g = host.G();
  // The container records the sizes asked of the host's view. The count is taken after opening, so
  // only what the next Resize adds can make a difference.
  const size_t before = host.View().viewSizes.size();
  g.Resize(1043, 243, 1.0f);
  EXPECT_EQ(host.View().viewSizes.size(), before) << "no change, no resize of the host's view";

  struct Case
  {
    int w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  };
  // Width and height are clamped separately, without keeping their proportion, to between half and
  // twice the design size. 5000 x 10 becomes 2086 x 121, because 243 / 2 = 121.5 loses its
  // fraction, and 1 x 5000 becomes 521 x 486. The last case asks for the design size again and
  // shows that an earlier clamp leaves nothing behind.
  for (const Case& c : {Case{5000, 10, 9.f, 2086, 121, 2.f}, Case{1, 5000, 0.1f, 521, 486, 0.5f},
                        Case{1043, 243, 1.5f, 1043, 243, 1.5f}})
  {
    g.Resize(c.w, c.h, c.scale);
    EXPECT_EQ(g.Width(), c.expectW);
    EXPECT_EQ(g.Height(), c.expectH);
    EXPECT_EQ(g.GetDrawScale(), c.expectScale);
  }
  ASSERT_FALSE(host.View().viewSizes.empty());
  // The host's view gets the scaled size, rounded and not truncated: 1043 * 1.5 = 1564.5 becomes
  // 1565, and 243 * 1.5 = 364.5 becomes 365.
  EXPECT_EQ(host.View().viewSizes.back().horz, std::lround(1043 * 1.5f));
  EXPECT_EQ(host.View().viewSizes.back().vert, std::lround(243 * 1.5f));
}

// --- opening again with a remembered size ------------------------------------------

// Records the draw scale at the moment the layout runs.
class LayoutProbe : public Velmora
{
public:
  LayoutProbe() : Velmora(iplug::InstanceInfo{}) {}
  void LayoutUI(IGraphics* g) override
  {
    // The scale has to be noted before the base class lays out its controls, so that the record
    // holds what they are built with. Each run of the layout adds one entry.
    scales.push_back(g->GetDrawScale());
    Velmora::LayoutUI(g);
  }
  std::vector<float> scales;
};

TEST(EditorGraphicsFactory, ReopenAfterScalingStartsAtTheRememberedScale)
{
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  host.Open();
  IGraphics* first = &host.G();
  first->Resize(1043, 243, 1.5f);
  host.Close();
  // It is the closing that stores these values. While an editor is open they keep what they had,
  // which the end of the EditorRestore test checks.
  EXPECT_EQ(host.Plug().GetLastScale(), 1.5f);
  EXPECT_EQ(host.Plug().GetLastWidth(), 1043);
  EXPECT_EQ(host.Plug().GetLastHeight(), 243);

  host.Open();
  EXPECT_EQ(host.G().GetDrawScale(), 1.5f);
  EXPECT_NE(&host.G(), first) << "every opening makes a new context";
  // The resizer's rectangle is in unscaled points, so its side shrinks as the scale grows: 20 /
  // 1.5 is about 13.33, which covers 20 points again once drawn at 1.5.
  EXPECT_NEAR(host.G().GetCornerResizer()->GetRECT().W(), 20.f / 1.5f, 1e-3);
  EXPECT_EQ(host.Window().GetViewWidth(), std::lround(1043 * 1.5f));
}

TEST(EditorGraphicsFactory, RememberedScaleIsAppliedBeforeTheLayout)
{
  MusicFolder music;
  LayoutProbe plug;
  ILinuxParent parent; // off screen
  ASSERT_NE(plug.OpenWindow(&parent), nullptr);
  plug.GetUI()->Resize(1043, 243, 1.5f);
  plug.CloseWindow();
  ASSERT_NE(plug.OpenWindow(&parent), nullptr);
  // Exactly two entries: one layout for each opening, and none for the Resize between them. A
  // layout that ran at 1 and was scaled afterwards would put 1 in the second place.
  EXPECT_EQ(plug.scales, (std::vector<float>{1.f, 1.5f}));
  plug.CloseWindow();
  EXPECT_EQ(plug.GetUI(), nullptr);
}

TEST(EditorGraphicsFactory, RememberedSizeIsClampedOrIgnored)
{
  struct Case
  {
    int w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  };
  // A scale outside 0.5 to 2 is clamped, and a scale of 0 opens at 1. A width or height of 0
  // discards everything remembered, the scale included: {0, 243, 1.5} opens at 1043 x 243 and
  // scale 1. Other sizes are clamped as in Resize, so 9999 x 1 gives 2086 x 121.
  const Case cases[] = {
    {1043, 243, 3.0f, 1043, 243, 2.0f},
    {1043, 243, 0.25f, 1043, 243, 0.5f},
    {1043, 243, 0.f, 1043, 243, 1.f},
    {0, 243, 1.5f, 1043, 243, 1.f},
    {1043, 0, 1.5f, 1043, 243, 1.f},
    {9999, 1, 1.f, 2086, 121, 1.f},
    // A NaN scale is ignored as 0 is; an infinite one reaches the limit.
    {1043, 243, std::numeric_limits<float>::quiet_NaN(), 1043, 243, 1.f},
    {1043, 243, std::numeric_limits<float>::infinity(), 1043, 243, 2.f},
  };
  MusicFolder music;
  for (const Case& c : cases)
  {
    // Each case needs a new host, since closing an editor would leave its size as the remembered
    // one for the next case.
    EditorHost host;
    // This stands in for an earlier session and has to come before Open, which is when the
    // remembered values are used.
    host.Plug().SetLastSize(c.w, c.h, c.scale);
    host.Open();
    EXPECT_EQ(host.G().Width(), c.expectW) << c.w << "x" << c.h << "@" << c.scale;
    EXPECT_EQ(host.G().Height(), c.expectH) << c.w << "x" << c.h << "@" << c.scale;
    EXPECT_EQ(host.G().GetDrawScale(), c.expectScale) << c.w << "x" << c.h << "@" << c.scale;
  }
}

TEST(EditorGraphicsFactory, EditorOpensOnlyInAViewItCanShow)
{
  struct OtherContainer : TestViewContainer
  {
    int32_t GetType() override { return AAX_eViewContainer_Type_NSView; }
  };
  MusicFolder music;
  velmora::test::HostedInstance instance;
  AAX_IEffectGUI* gui = iplug::AAX_CEffectGUI_IPLUG::Create();
  // This reference is given back by the Release that ends the test.
  gui->AddRef();
  OtherContainer container;
  // The order of calls matters: a container offered before Initialize is refused, because there is
  // no plug-in instance to make an editor for.
  EXPECT_EQ(gui->SetViewContainer(&container), AAX_ERROR_NOT_INITIALIZED) << "no instance yet";
  gui->Initialize(&instance.Api());
  gui->SetViewContainer(&container);
  EXPECT_EQ(instance.Plug().GetUI(), nullptr);
  // The size starts at 1 x 1 so that a 0 read back can only have been written by GetViewSize, not
  // left over from here.
  AAX_Point size(1.f, 1.f);
  gui->GetViewSize(&size);
  EXPECT_EQ(size.horz, 0.f);
  gui->SetViewContainer(nullptr);
  gui->Uninitialize();
  gui->Release();
}

// --- restore with the editor open ----------------------------------------------------

std::vector<uint8_t> Chunk(int32_t w, int32_t h, float scale, const std::vector<double>& values)
{
  // The layout of a saved state: width, height and scale at 4 bytes each, then one 8-byte double
  // per parameter. Nine values make 12 + 72 = 84 bytes. The doubles start at offset 12, which is
  // not a multiple of 8, hence memcpy and not a cast.
  std::vector<uint8_t> data(12 + 8 * values.size());
  std::memcpy(&data[0], &w, 4);
  std::memcpy(&data[4], &h, 4);
  std::memcpy(&data[8], &scale, 4);
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(&data[12 + 8 * i], &values[i], 8);
  return data;
}

TEST(EditorRestore, OpenEditorIsResizedAndItsControlsFollow)
{
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  host.Open();
  struct Case
  {
    int32_t w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  };
  // The cases build on each other, as the editor stays open. A zero width or a NaN scale leaves
  // the editor as it is, so the third and fourth cases still show the second one's 2086 x 121 at
  // 2. Minus infinity is clamped to the lower limit, 0.5.
  for (const Case& c :
       {Case{1043, 243, 1.5f, 1043, 243, 1.5f}, Case{5000, 20, 7.f, 2086, 121, 2.f}, Case{0, 243, 0.7f, 2086, 121, 2.f},
        Case{1043, 243, std::numeric_limits<float>::quiet_NaN(), 2086, 121, 2.f},
        Case{1043, 243, -std::numeric_limits<float>::infinity(), 1043, 243, 0.5f}})
  {
    auto chunk = velmora::test::HostChunk::WithData(Chunk(c.w, c.h, c.scale, {40, 6, 2, 0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(host.Instance()->SetChunk(AAX_FourCC("Vel1"), chunk.Get()), AAX_SUCCESS);
    EXPECT_EQ(host.G().Width(), c.expectW);
    EXPECT_EQ(host.G().Height(), c.expectH);
    EXPECT_EQ(host.G().GetDrawScale(), c.expectScale);
  }
  // The controls show the restored values; the restore shows no bubble.
  EXPECT_DOUBLE_EQ(host.Control(2)->GetValue(), 2.0 / 3.0); // MODE "DI"
  // A control's number is not its value's place in the state. HPF is control 3, while its value is
  // the fifth double, the 1 after the 0; taking the fourth would show 0 here.
  EXPECT_DOUBLE_EQ(host.Control(3)->GetValue(), 1.0);       // HPF
  EXPECT_DOUBLE_EQ(host.Control(8)->GetValue(), 1.0);       // Oversampling
  EXPECT_DOUBLE_EQ(host.Control(7)->GetValue(), 0.0);       // BYPASS
  EXPECT_DOUBLE_EQ(host.Control(0)->GetValue(), host.Normalized(kBoost));
  EXPECT_FALSE(host.Bubble().IsShowing());
  // The remembered values stay as they were (nothing closed yet).
  EXPECT_EQ(host.Plug().GetLastScale(), 0.f);
}

// --- finding resources -----------------------------------------------------------

TEST(EditorResources, LocateResourceSearchesTheSharedFolderThenThePath)
{
  MusicFolder music;
  TempDir elsewhere;
  // A.png lies in both folders, so only the returned path tells which one was searched. B.PNG
  // exists only outside the shared folder, and C.png is there to show that asking for C.jpg or a
  // bare C does not find it.
  WriteTestPNG(music.Resources() / "A.png", 2, 2);
  WriteTestPNG(elsewhere.Path() / "A.png", 2, 2);
  WriteTestPNG(elsewhere.Path() / "B.PNG", 2, 2);
  WriteTestPNG(music.Resources() / "C.png", 2, 2);

  struct Case
  {
    std::string name, type;
    bool found;
    std::string expect; // "" when not found
  };
  const std::string shared = music.Resources().string();
  const std::string other = elsewhere.Path().string();
  const Case cases[] = {
    {"A.png", "png", true, shared + "/A.png"},
    {other + "/A.png", "png", true, other + "/A.png"}, // not "…/A" in the shared folder: that is a path
    {"A.PNG", "png", true, shared + "/A.png"},         // the extension test ignores case
    {"A.png", "PNG", false, ""},                       // built with the type: there is no A.PNG
    {other + "/B.PNG", "png", true, other + "/B.PNG"}, // the path itself, any extension
    {"C.jpg", "png", false, ""},                       // another extension: not in the shared folder
    {"C", "png", false, ""},
    {"", "png", false, ""},
    {"missing.png", "png", false, ""},
  };
  for (const Case& c : cases)
  {
    WDL_String result;
    const bool found = iplug::LocateResource(c.name.c_str(), c.type.c_str(), result, "com.Dranwick.aax.Velmora",
                                             nullptr, "Velmora") != iplug::kNotFound;
    EXPECT_EQ(found, c.found) << c.name << " as " << c.type;
    if (found)
      EXPECT_EQ(result.Get(), c.expect) << c.name;
  }
  WDL_String none;
  EXPECT_EQ(iplug::LocateResource(nullptr, "png", none, "", nullptr, "Velmora"), iplug::kNotFound);
}

TEST(EditorResources, MusicFolderFollowsXdgOrHome)
{
  const char* oldXdg = std::getenv("XDG_MUSIC_DIR");
  // The value is copied because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_MUSIC_DIR", "/srv/music", 1);
  WDL_String path;
  iplug::UserMusicFolder(path);
  EXPECT_STREQ(path.Get(), "/srv/music");
  ::unsetenv("XDG_MUSIC_DIR");
  iplug::UserMusicFolder(path);
  EXPECT_EQ(std::string(path.Get()), std::string(std::getenv("HOME")) + "/Music");
  // Later tests in this process see the same environment, so the old value is put back. A variable
  // that was not set before stays unset.
  if (oldXdg)
    ::setenv("XDG_MUSIC_DIR", saved.c_str(), 1);
}

// --- loading images -----------------------------------------------------------------

TEST(EditorResources, LoadBitmapSearchesScalesInOrder)
{
  MusicFolder music;
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());

  EXPECT_FALSE(g->LoadBitmap("KNOB.png", 4).IsValid());
  // No such image exists, so the search runs through all its names. It begins with the scale
  // wanted and then takes the others from 3 downwards: 1 gives 1, 3, 2, and 2 gives 2, 3, 1. A
  // name without a suffix is scale 1.
  EXPECT_EQ(g->GetLastBitmapSearch(), (std::vector<std::string>{"KNOB.png", "KNOB@3x.png", "KNOB@2x.png"}));
  g->SetScreenScale(2.f);
  EXPECT_FALSE(g->LoadBitmap("KNOB.png", 4).IsValid());
  EXPECT_EQ(g->GetLastBitmapSearch(), (std::vector<std::string>{"KNOB@2x.png", "KNOB@3x.png", "KNOB.png"}));
  // The last argument takes the place of the screen's scale: the screen is still at 2, yet the
  // search starts at 3.
  EXPECT_FALSE(g->LoadBitmap("KNOB.png", 4, false, 3).IsValid());
  EXPECT_EQ(g->GetLastBitmapSearch(), (std::vector<std::string>{"KNOB@3x.png", "KNOB@2x.png", "KNOB.png"}));
}

TEST(EditorResources, ScaleVariantHasTheSameSizeInPoints)
{
  MusicFolder music;
  // A strip of 61 frames, one above the other: 3660 / 61 = 60 pixels each. The @2x file doubles
  // both sides and keeps the number of frames.
  WriteTestPNG(music.Resources() / "KNOB.png", 60, 3660);
  WriteTestPNG(music.Resources() / "KNOB@2x.png", 120, 7320);
  WriteTestPNG(music.Resources() / "ODD@2x.png", 61, 41); // truncated to whole points
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());

  const IBitmap plain = g->LoadBitmap("KNOB.png", 61);
  g->SetScreenScale(2.f);
  const IBitmap dense = g->LoadBitmap("KNOB.png", 61);
  ASSERT_TRUE(plain.IsValid());
  ASSERT_TRUE(dense.IsValid());
  EXPECT_EQ(plain.GetScale(), 1);
  EXPECT_EQ(dense.GetScale(), 2);
  EXPECT_EQ(dense.W(), plain.W());
  EXPECT_EQ(dense.H(), plain.H());
  // Frame heights are in points too: 7320 pixels / 2 / 61 frames = 60.
  EXPECT_EQ(dense.FrameHeight(), 60);
  EXPECT_EQ(dense.N(), 61);
  // The bitmap keeps the name it was asked for, not that of the @2x file it came from.
  EXPECT_STREQ(dense.GetResourceName(), "KNOB.png");

  const IBitmap odd = g->LoadBitmap("ODD.png", 1);
  // 61 / 2 = 30.5 and 41 / 2 = 20.5 both lose their half.
  EXPECT_EQ(odd.W(), 30);
  EXPECT_EQ(odd.H(), 20);
}

TEST(EditorResources, ImagesAreDecodedOncePerNameAndScale)
{
  MusicFolder music;
  WriteTestPNG(music.Resources() / "BUTTON.png", 48, 64);
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(g->LoadBitmap("BUTTON.png", 2).IsValid());
  EXPECT_EQ(g->NumBitmapDecodes(), 1);
  // On a dense screen with no @2x file the plain image already decoded is used.
  g->SetScreenScale(2.f);
  EXPECT_EQ(g->LoadBitmap("BUTTON.png", 2).GetScale(), 1);
  EXPECT_EQ(g->LoadBitmap("BUTTON.png", 2).GetScale(), 1);
  // Looking for the absent dense files decodes nothing, and the fallback finds the image decoded
  // at the start, so the count stays at 1.
  EXPECT_EQ(g->NumBitmapDecodes(), 1);
}

TEST(EditorResources, UnfoundOrUnsupportedImagesAreEmpty)
{
  MusicFolder music;
  WriteTestPNG(music.Resources() / "UPPER.PNG", 4, 4);
  // The copy holds valid PNG data, so only its extension can make the loading fail. BROKEN.png is
  // the reverse: a good name whose content is replaced with text below.
  std::filesystem::copy_file(music.Resources() / "UPPER.PNG", music.Resources() / "PIC.gif");
  std::filesystem::copy_file(music.Resources() / "UPPER.PNG", music.Resources() / "BROKEN.png");
  {
    std::ofstream broken(music.Resources() / "BROKEN.png", std::ios::trunc);
    broken << "not a png";
  }
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());

  EXPECT_TRUE(g->LoadBitmap("UPPER.PNG", 1).IsValid()) << "the image test ignores letter case";
  for (const char* name : {"missing.png", "PIC.gif", "BROKEN.png", "noextension", ""})
  {
    const IBitmap b = g->LoadBitmap(name, 2);
    EXPECT_FALSE(b.IsValid()) << name;
    EXPECT_EQ(b.W(), 0) << name;
    EXPECT_EQ(b.H(), 0) << name;
    // The frame count is 0 as well, although two frames were asked for, so an empty bitmap does
    // not pass for a strip.
    EXPECT_EQ(b.N(), 0) << name;
  }
}

TEST(EditorResources, FontIsFoundAsTtfOrReportedMissing)
{
  MusicFolder music;
  velmora::test::HostedInstance instance;
  std::unique_ptr<IGraphics> g(instance.Plug().CreateGraphics());
  EXPECT_FALSE(g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_FALSE(g->HasFont("Roboto-Regular"));
  std::filesystem::copy_file(std::filesystem::path(VELMORA_ART_DIR) / "Roboto-Regular.ttf",
                             music.Resources() / "Roboto-Regular.ttf");
  // The same context now finds the font, so the failed attempt above was not remembered as final.
  EXPECT_TRUE(g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_TRUE(g->HasFont("Roboto-Regular"));
}

} // namespace
} // namespace edtest
