// The effect description against a recording collection, with faults
// injected at chosen calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "RecordingCollection.h"
#include "aax/AAX_Exception.h"
#include "aax/AAX_Init.h"
#include "aax/ACFAPI.h"
#include "iplug/IPlugAAX.h"
#include "iplug/IPlugAAX_Parameters.h"
#include "iplug/IPlugAAX_View.h"
#include "plugin/VelmoraDescribe.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace regtest;

namespace {

// Signed, because recorded property values are compared as int32_t. The kIEF pair is expected as
// the native identifiers and the kIEA pair as the AudioSuite ones, the first of each pair for one
// channel and the second for two.
constexpr int32_t kIEF1 = static_cast<int32_t>(0x49454631);
constexpr int32_t kIEF2 = static_cast<int32_t>(0x49454632);
constexpr int32_t kIEA1 = static_cast<int32_t>(0x49454131);
constexpr int32_t kIEA2 = static_cast<int32_t>(0x49454132);

// Starts the module so that assertion reports and traces reach services, and gives each test a
// collection that records its calls and can fail a chosen one. The tests enter at three levels:
// Describe passes a changed identity to DescribeEffect, GetEffectDescriptions describes the
// bundle's own effect, and AAX_DescribeCollection turns exceptions from the description into
// results. A fault names the call, which occurrence of it fails counted from 1, the result, and
// optionally a function to run.
class Registration : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(ACFStartup(&services), ACF_OK); }
  void TearDown() override { ACFShutdown(nullptr); }

  // The effect-level calls, without the components' insides.
  std::vector<std::string> OuterCalls() const
  {
    // An entry matches the whole call or the name followed by a parenthesis, so AddProcPtr(0) is
    // kept while a longer name that merely begins alike is not. The order of the log is preserved.
    static const char* const kOuter[] = {"NewDescriptor", "AddName",   "AddPackageName",      "AddCategory",
                                         "AddProcPtr",    "AddEffect", "SetManufacturerName", "SetPackageVersion"};
    std::vector<std::string> outer;
    for (const auto& call : collection.log)
      for (const char* prefix : kOuter)
        if (call == prefix || call.rfind(std::string(prefix) + "(", 0) == 0)
          outer.push_back(call);
    return outer;
  }

  AAX_Result Describe(const char* name, const char* channelIO = "1-1 2-2")
  {
    auto identity = velmora::EffectIdentity::Velmora();
    identity.pluginName = name;
    identity.channelIO = channelIO;
    return velmora::DescribeEffect(&collection, identity);
  }

  RecordingHostServices services;
  RecordingCollection collection;
};

TEST_F(Registration, DescribesTwoComponentsInConfigurationOrder)
{
  ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  EXPECT_TRUE(services.asserts.empty());

  RecordingDescriptor& d = collection.Descriptor();
  EXPECT_THAT(d.names, ElementsAre("Velmora"));
  EXPECT_THAT(d.categories, ElementsAre(0x40u));
  ASSERT_EQ(d.components.size(), 2u);

  struct Expected
  {
    // One stem value serves for input and output, because 1-1 and 2-2 have the same channel count
    // on both sides.
    int32_t stem, native, offline;
  } expected[] = {{0x00000001, kIEF1, kIEA1}, {0x00010002, kIEF2, kIEA2}};
  for (size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const RecordingComponent& c = *d.components[i];
    auto& p = c.registered;
    // at() throws for a property that was never registered, so a missing one fails the test and
    // cannot pass as zero.
    EXPECT_EQ(p.at(AAX_eProperty_InputStemFormat), expected[i].stem);
    EXPECT_EQ(p.at(AAX_eProperty_OutputStemFormat), expected[i].stem);
    EXPECT_EQ(p.at(AAX_eProperty_PlugInID_Native), expected[i].native);
    EXPECT_EQ(p.at(AAX_eProperty_PlugInID_AudioSuite), expected[i].offline);
    EXPECT_EQ(p.at(AAX_eProperty_ManufacturerID), static_cast<int32_t>(AAX_FourCC("Drwk")));
    EXPECT_EQ(p.at(AAX_eProperty_ProductID), static_cast<int32_t>(AAX_FourCC("Vel1")));
    EXPECT_EQ(p.at(AAX_eProperty_Constraint_Location), 1);
    EXPECT_EQ(p.at(AAX_eProperty_UsesTransport), 1);
    EXPECT_EQ(p.at(AAX_eProperty_CanBypass), 1);
    // Zero latency is still written as a property, unlike the settings below, which must be absent
    // altogether.
    EXPECT_EQ(p.at(AAX_eProperty_LatencyContribution), 0);
    for (int32_t absent : {AAX_eProperty_SupportsSideChainInput, AAX_eProperty_UsesHostGeneratedGUI,
                           AAX_eProperty_Constraint_MultiMonoSupport, AAX_eProperty_HybridInputStemFormat,
                           AAX_eProperty_HybridOutputStemFormat})
      EXPECT_EQ(p.count(absent), 0u) << absent;

    std::vector<std::string> kinds;
    for (const auto& node : c.nodes)
      kinds.push_back(node.kind);
    // The order counts as well as the kinds, and the checks below rely on the transport node being
    // fourth.
    EXPECT_THAT(kinds, ElementsAre("AudioIn", "AudioOut", "AudioBufferLength", "MIDINode"));
    EXPECT_EQ(c.nodes[3].name, "Transport");
    EXPECT_EQ(c.nodes[3].midiType, AAX_eMIDINodeType_Transport);
    EXPECT_EQ(c.nodes[3].mask, 0xFFFFu);
    EXPECT_EQ(c.renderProc, reinterpret_cast<AAX_CProcessProc>(&iplug::AAX_CIPlugParameters::StaticRenderAudio));
  }

  EXPECT_EQ(d.procs.at(kAAX_ProcPtrID_Create_EffectParameters), reinterpret_cast<void*>(&iplug::IPlugAAX::Create));
  EXPECT_EQ(d.procs.at(kAAX_ProcPtrID_Create_EffectGUI), reinterpret_cast<void*>(&iplug::AAX_CEffectGUI_IPLUG::Create));
  ASSERT_EQ(collection.effects.size(), 1u);
  EXPECT_EQ(collection.effects[0].first, "com.Dranwick.aax.Velmora");
  EXPECT_EQ(collection.effects[0].second, &d);
  // Arguments are logged in decimal: category 0x40 shows as 64 and version 0x00010000 as 65536.
  // The manufacturer and package version come after the effect is added.
  EXPECT_THAT(OuterCalls(),
              ElementsAre("NewDescriptor", "AddName(Velmora)", "AddPackageName(Velmora)", "AddCategory(64)",
                          "AddProcPtr(0)", "AddProcPtr(1)", "AddEffect(com.Dranwick.aax.Velmora)",
                          "SetManufacturerName(Dranwick)", "SetPackageVersion(65536)"));
}

TEST_F(Registration, NameLinesUpToTheFirstEmptyLine)
{
  struct Case
  {
    const char* name;
    // Names expected in order. In the third case the empty second line ends the reading, so Preamp
    // is not registered. In the fourth, a line break at the end adds no empty name. An empty text
    // gives no names but still succeeds.
    std::vector<std::string> lines;
  } cases[] = {
    {"Velmora", {"Velmora"}},
    {"Velmora\nPreamp", {"Velmora", "Preamp"}},
    {"Velmora\n\nPreamp", {"Velmora"}},
    {"Velmora\nPreamp\n", {"Velmora", "Preamp"}},
    {"", {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    collection = RecordingCollection{};
    ASSERT_EQ(Describe(c.name), AAX_SUCCESS);
    std::vector<std::string> expected;
    for (const auto& line : c.lines)
    {
      // Each line gives both calls before the next line has its turn, so two lines expect AddName,
      // AddPackageName, AddName, AddPackageName.
      expected.push_back("AddName(" + line + ")");
      expected.push_back("AddPackageName(" + line + ")");
    }
    std::vector<std::string> got;
    for (const auto& call : collection.log)
      if (call.rfind("AddName", 0) == 0 || call.rfind("AddPackageName", 0) == 0)
        got.push_back(call);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(Registration, NoDescriptorIsNullObjectAndNothingElse)
{
  collection.faults.Add({"NewDescriptor", 1, AAX_ERROR_NULL_OBJECT});
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_NULL_OBJECT);
  // The failing call is logged too, and the description stops right there without a report.
  EXPECT_THAT(collection.log, ElementsAre("NewDescriptor"));
  EXPECT_TRUE(services.asserts.empty());
  EXPECT_EQ(GetEffectDescriptions(nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST_F(Registration, FailingNameStillDescribesButAddsNoEffect)
{
  collection.faults.Add({"AddName", 1, AAX_ERROR_INVALID_STRING_CONVERSION});
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_INVALID_STRING_CONVERSION);
  // The name's error stays in the accumulated result, so it is reported once for each of the two
  // components, giving the 236 entries, and once more at the step that would add the effect.
  EXPECT_THAT(services.lines, ElementsAre(236, 236, 251));
  EXPECT_EQ(services.asserts[0], "IPlug/AAX/IPlugAAX_Describe:236:err == AAX_SUCCESS:1");
  EXPECT_EQ(collection.Descriptor().components.size(), 2u);
  EXPECT_TRUE(collection.effects.empty());
  // AddEffect is the one call left out; the manufacturer name and package version are still set.
  EXPECT_THAT(OuterCalls(), ElementsAre("NewDescriptor", "AddName(Velmora)", "AddPackageName(Velmora)",
                                        "AddCategory(64)", "AddProcPtr(0)", "AddProcPtr(1)",
                                        "SetManufacturerName(Dranwick)", "SetPackageVersion(65536)"));
}

TEST_F(Registration, FailuresAccumulateByOr)
{
  // A failing category and a failing factory both reach the result.
  collection.faults.Add({"AddCategory", 1, AAX_ERROR_NULL_OBJECT});
  collection.faults.Add({"AddProcPtr", 2, AAX_ERROR_UNIMPLEMENTED});
  // Success is zero, so a single failure comes through unchanged, while two failures mix their
  // bits into a value that may be neither code but is never zero.
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_NULL_OBJECT | AAX_ERROR_UNIMPLEMENTED);
  EXPECT_THAT(services.lines, ElementsAre(236, 236, 251));
  EXPECT_TRUE(collection.effects.empty());
}

TEST_F(Registration, IgnoredResultsChangeNothing)
{
  collection.faults.Add({"AddPackageName", 1, AAX_ERROR_NULL_OBJECT});
  collection.faults.Add({"SetManufacturerName", 1, AAX_ERROR_NULL_OBJECT});
  collection.faults.Add({"SetPackageVersion", 1, AAX_ERROR_NULL_OBJECT});
  // The result of AddPackageName is not accumulated, although that of AddName is, so the effect is
  // still added.
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  EXPECT_TRUE(services.asserts.empty());
  EXPECT_EQ(collection.effects.size(), 1u);
}

TEST_F(Registration, FailingAddEffectReportsAndReturnsItsResult)
{
  collection.faults.Add({"AddEffect", 1, AAX_ERROR_DUPLICATE_EFFECT_ID});
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_DUPLICATE_EFFECT_ID);
  // Both components were described before the failure, so the per-component report is missing and
  // only the final one appears.
  EXPECT_THAT(services.lines, ElementsAre(251));
  const auto calls = OuterCalls();
  EXPECT_EQ(calls[calls.size() - 2], "SetManufacturerName(Dranwick)");
  EXPECT_EQ(calls.back(), "SetPackageVersion(65536)");
}

TEST_F(Registration, FailingSecondComponentLeavesThroughTheCallersExceptionPath)
{
  collection.faults.Add({"AddComponent", 2, AAX_ERROR_NULL_COMPONENT});
  EXPECT_EQ(AAX_DescribeCollection(&collection), AAX_ERROR_NULL_COMPONENT);

  EXPECT_EQ(collection.Descriptor().components.size(), 1u);
  // The exception leaves at once, so no call follows the failed one, not even the manufacturer
  // name. Failures that are accumulated let those closing calls run.
  EXPECT_EQ(collection.log.back(), "AddComponent");
  EXPECT_TRUE(services.asserts.empty());
  EXPECT_THAT(services.traces, ElementsAre("AAX_CheckedResult - throwing AAX_ERROR_NULL_COMPONENT (-20015)",
                                           "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_COMPONENT (-20015)"));

  // GetEffectDescriptions itself catches nothing.
  RecordingCollection again;
  again.faults.Add({"NewComponentDescriptor", 2, AAX_ERROR_NULL_OBJECT});
  try
  {
    GetEffectDescriptions(&again);
    ADD_FAILURE() << "no exception";
  }
  catch (const AAX::Exception::ResultError& e)
  {
    EXPECT_EQ(e.Result(), AAX_ERROR_NULL_OBJECT);
  }
}

TEST_F(Registration, CallerTurnsExceptionsIntoResults)
{
  struct Case
  {
    // Runs inside the AddCategory call, through the fault's fourth field. The result beside it is
    // AAX_SUCCESS, so only the exception can cause a failure.
    std::function<void()> raise;
    AAX_Result result;
    // The three kinds share one result, and only the trace tells them apart: it carries the
    // exception's text where there is one, and "unknown" for the thrown int.
    std::string trace;
  } cases[] = {
    {[] { throw AAX::Exception::Any("descriptor store gone"); }, AAX_ERROR_UNKNOWN_EXCEPTION,
     "AAXRegisterPlugin exception caught: descriptor store gone"},
    {[] { throw std::runtime_error("out of names"); }, AAX_ERROR_UNKNOWN_EXCEPTION,
     "AAXRegisterPlugin exception caught: out of names"},
    {[] { throw 42; }, AAX_ERROR_UNKNOWN_EXCEPTION, "AAXRegisterPlugin exception caught: unknown"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.trace);
    collection = RecordingCollection{};
    // The services belong to the whole test, so their traces must be cleared by hand when the
    // collection is replaced.
    services.traces.clear();
    collection.faults.Add({"AddCategory", 1, AAX_SUCCESS, c.raise});
    EXPECT_EQ(AAX_DescribeCollection(&collection), c.result);
    EXPECT_THAT(services.traces, ElementsAre(c.trace));
  }
  // A plain failed result is raised by the caller's checked result too.
  collection = RecordingCollection{};
  services.traces.clear();
  collection.faults.Add({"AddEffect", 1, AAX_ERROR_DUPLICATE_EFFECT_ID});
  EXPECT_EQ(AAX_DescribeCollection(&collection), AAX_ERROR_DUPLICATE_EFFECT_ID);
  // Two traces this time, because the checked result throws the exception itself; the cases above
  // were already exceptions and left one.
  EXPECT_THAT(services.traces,
              ElementsAre("AAX_CheckedResult - throwing AAX_ERROR_DUPLICATE_EFFECT_ID (-20023)",
                          "AAXRegisterPlugin exception caught: AAX_ERROR_DUPLICATE_EFFECT_ID (-20023)"));
}

TEST_F(Registration, SideChainBranchDescribesSingleInputConfigurations)
{
  ASSERT_EQ(Describe("Velmora", "1-1 1.1-1 2-2 2.1-2"), AAX_SUCCESS);
  const auto& components = collection.Descriptor().components;
  // Four configurations give two components. Those with two input buses, such as 1.1-1, get no
  // component of their own and use up no identifier: 2-2 is third in the text but takes the second
  // pair.
  ASSERT_EQ(components.size(), 2u);
  struct Expected
  {
    int32_t stem, native, offline;
  } expected[] = {{0x00000001, kIEF1, kIEA1}, {0x00010002, kIEF2, kIEA2}};
  for (size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const auto& p = components[i]->registered;
    EXPECT_EQ(p.at(AAX_eProperty_InputStemFormat), expected[i].stem);
    EXPECT_EQ(p.at(AAX_eProperty_PlugInID_Native), expected[i].native);
    EXPECT_EQ(p.at(AAX_eProperty_PlugInID_AudioSuite), expected[i].offline);
    EXPECT_EQ(p.at(AAX_eProperty_SupportsSideChainInput), 1);
    EXPECT_EQ(std::count_if(components[i]->nodes.begin(), components[i]->nodes.end(),
                            [](const RecordedNode& n) { return n.kind == "SideChainIn"; }),
              1);
  }

  // In this branch a failure is reported with its own line.
  collection = RecordingCollection{};
  collection.faults.Add({"AddName", 1, AAX_ERROR_NULL_OBJECT});
  // The result is not checked here, only the reported lines. The services were not cleared, so the
  // list also shows that the first description reported nothing.
  Describe("Velmora", "1-1 1.1-1 2-2 2.1-2");
  EXPECT_THAT(services.lines, ElementsAre(198, 198, 251));
}

TEST_F(Registration, MoreConfigurationsThanTypeIdentifiersFailTheEffect)
{
  EXPECT_EQ(Describe("Velmora", "1-1 2-2 1-1"), AAX_ERROR_INVALID_PARAMETER_INDEX);
  EXPECT_EQ(collection.Descriptor().components.size(), 2u);
  // The third configuration finds no identifier left. The two before it were described without
  // error, so 236 appears once, not three times.
  EXPECT_THAT(services.lines, ElementsAre(236, 251));
  EXPECT_TRUE(collection.effects.empty());
}

TEST(StemFormat, TableByChannelCount)
{
  struct Case
  {
    int channels;
    // The low 16 bits of each real format equal the channel count: 10 channels give 0x000D000A and
    // 16 give 0x00130010. Counts without a format, among them 11, 15, zero and the wildcard, give
    // AAX_eStemFormat_None.
    uint32_t format;
  } cases[] = {
    {1, 0x00000001},
    {2, 0x00010002},
    {3, 0x00020003},
    {4, 0x000E0004},
    {5, 0x00050005},
    {6, 0x00060006},
    {7, 0x000B0007},
    {8, 0x000C0008},
    {9, 0x00120009},
    {10, 0x000D000A},
    {11, 0xFF9C0000},
    {15, 0xFF9C0000},
    {16, 0x00130010},
    {17, 0xFF9C0000},
    {0, 0xFF9C0000},
    {-1, 0xFF9C0000},
    {iplug::kWildcardChannels, 0xFF9C0000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(iplug::StemFormatForChannelCount(c.channels), c.format) << c.channels;
  EXPECT_EQ(static_cast<uint32_t>(AAX_eStemFormat_None), 0xFF9C0000u);
}

TEST(ChannelIO, ParsesConfigurationsBusesAndMaxima)
{
  struct Case
  {
    const char* text;
    // One pair for each accepted configuration: channels per input bus, then per output bus.
    // 1-2.6.1 becomes one input bus of 1 and output buses of 2, 6 and 1. A side written as 0 has
    // no bus at all, and the malformed words in the sixth case are skipped without ending the
    // parse.
    std::vector<std::pair<std::vector<int>, std::vector<int>>> configs;
    // Channels are summed over the buses of one configuration before the maximum is taken: 2.1
    // makes 3 inputs, and 2.6.1 makes 9 outputs. A wildcard counts as a bus but adds no channels.
    int maxInChans, maxOutChans, maxInBuses, maxOutBuses;
  } cases[] = {
    {"1-1 2-2", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
    {"1-1 1.1-1 2-2 2.1-2", {{{1}, {1}}, {{1, 1}, {1}}, {{2}, {2}}, {{2, 1}, {2}}}, 3, 2, 2, 1},
    {"1-2.6.1", {{{1}, {2, 6, 1}}}, 1, 9, 1, 3},
    {"*-*", {{{iplug::kWildcardChannels}, {iplug::kWildcardChannels}}}, 0, 0, 1, 1},
    {"0-2", {{{}, {2}}}, 0, 2, 0, 1},
    {"  1-1   bogus 1- -1 a-1 1-1-1 2-2 ", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
    {"", {}, 0, 0, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    WDL_PtrList<iplug::IOConfig> list;
    // Starting from -1 shows that the parser sets all four even for empty text, where zeros are
    // expected.
    int inChans = -1, outChans = -1, inBuses = -1, outBuses = -1;
    const int n = iplug::IPlugProcessor::ParseChannelIOStr(c.text, list, inChans, outChans, inBuses, outBuses);
    ASSERT_EQ(n, static_cast<int>(c.configs.size()));
    for (int i = 0; i < n; ++i)
    {
      const auto* config = list.Get(i);
      std::vector<int> ins, outs;
      for (int b = 0; b < config->NBuses(iplug::kInput); ++b)
        ins.push_back(config->GetBusInfo(iplug::kInput, b)->mNChans);
      for (int b = 0; b < config->NBuses(iplug::kOutput); ++b)
        outs.push_back(config->GetBusInfo(iplug::kOutput, b)->mNChans);
      EXPECT_EQ(ins, c.configs[static_cast<size_t>(i)].first) << i;
      EXPECT_EQ(outs, c.configs[static_cast<size_t>(i)].second) << i;
    }
    EXPECT_EQ(inChans, c.maxInChans);
    EXPECT_EQ(outChans, c.maxOutChans);
    EXPECT_EQ(inBuses, c.maxInBuses);
    EXPECT_EQ(outBuses, c.maxOutBuses);
    // The list holds plain pointers; passing true deletes the configurations as well.
    list.Empty(true);
  }
}

TEST(SetupInfo, DefaultsAndWhatFillSetupInfoWrites)
{
  iplug::AAX_SIPlugSetupInfo info;
  EXPECT_FALSE(info.mNeedsGlobalMIDI);
  EXPECT_STREQ(info.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_STREQ(info.mInputMIDINodeName, "InputMIDI");
  EXPECT_STREQ(info.mOutputMIDINodeName, "OutputMIDI");
  EXPECT_EQ(info.mInputMIDIChannelMask, 0xFFFFu);
  EXPECT_FALSE(info.mNeedsTransport);
  EXPECT_STREQ(info.mTransportName, "Transport");
  EXPECT_EQ(info.mNumAuxOutputStems, 0);
  EXPECT_EQ(info.mAuxOutputStemNames[31], nullptr);
  EXPECT_EQ(info.mAuxOutputStemFormats[31], 0x00000001u);
  EXPECT_EQ(info.mHybridInputStemFormat, 0xFF9C0000u);
  EXPECT_TRUE(info.mCanBypass);
  EXPECT_TRUE(info.mMultiMonoSupport);
  EXPECT_EQ(info.mPluginID, 0x6E6F6E65u);
  // With this default the AudioSuite property is left out, as a later test checks.
  EXPECT_EQ(info.mAudiosuiteID, 0x6E6F6E65u);

  WDL_PtrList<iplug::IOConfig> list;
  int a, b, c, d;
  iplug::IPlugProcessor::ParseChannelIOStr("1-2.6.1", list, a, b, c, d);
  // Works on the same record, so a field it leaves alone keeps its default. The first output bus
  // of 1-2.6.1 becomes the main output, and the buses of 6 and 1 become auxiliary stems. Their
  // names start at Output 2 because the main bus is the first.
  FillSetupInfo(list.Get(0), AAX_FourCC("IEF1"), AAX_FourCC("IEA1"), info);
  EXPECT_EQ(info.mInputStemFormat, 0x00000001u);
  EXPECT_EQ(info.mOutputStemFormat, 0x00010002u);
  ASSERT_EQ(info.mNumAuxOutputStems, 2);
  EXPECT_STREQ(info.mAuxOutputStemNames[0], "Output 2");
  EXPECT_EQ(info.mAuxOutputStemFormats[0], 0x00060006u);
  EXPECT_STREQ(info.mAuxOutputStemNames[1], "Output 3");
  EXPECT_EQ(info.mAuxOutputStemFormats[1], 0x00000001u);
  EXPECT_FALSE(info.mNeedsInputMIDI);
  EXPECT_FALSE(info.mNeedsOutputMIDI);
  EXPECT_STREQ(info.mInputMIDINodeName, "Velmora Midi");
  EXPECT_EQ(info.mInputMIDIChannelMask, 1u);
  EXPECT_TRUE(info.mNeedsTransport);
  EXPECT_EQ(info.mManufacturerID, AAX_FourCC("Drwk"));
  EXPECT_EQ(info.mProductID, AAX_FourCC("Vel1"));

  // The auxiliary outputs reach the component with their names and formats.
  regtest::CallLog log;
  regtest::Faults faults;
  regtest::RecordingDescriptor descriptor(log, faults);
  EXPECT_EQ(iplug::AAX_CIPlugParameters::StaticDescribe(&descriptor, info), AAX_SUCCESS);
  std::vector<std::pair<std::string, uint32_t>> aux;
  for (const auto& node : descriptor.components.at(0)->nodes)
    if (node.kind == "AuxOutputStem")
      aux.emplace_back(node.name, node.stemFormat);
  EXPECT_THAT(aux, ElementsAre(std::make_pair(std::string("Output 2"), 0x00060006u),
                               std::make_pair(std::string("Output 3"), 0x00000001u)));
  list.Empty(true);
}

TEST(StaticDescribe, NodesAndPropertiesOnlyWhereTheRecordAsks)
{
  regtest::CallLog log;
  regtest::Faults faults;
  regtest::RecordingDescriptor descriptor(log, faults);
  const AAX_CTypeID meters[] = {1, 2, 3};
  iplug::AAX_SIPlugSetupInfo info;
  info.mNeedsGlobalMIDI = true;
  info.mNeedsInputMIDI = true;
  info.mNumAdditionalInputMIDINodes = 40; // more than the framework takes
  info.mNeedsOutputMIDI = true;
  info.mNumMeters = 3;
  info.mMeterIDs = meters;
  info.mNumAuxOutputStems = 50;
  info.mHybridInputStemFormat = AAX_eStemFormat_Stereo;
  info.mHybridOutputStemFormat = AAX_eStemFormat_5_1;
  info.mUseHostGeneratedGUI = true;
  info.mCanBypass = false;
  info.mMultiMonoSupport = false;
  info.mLatency = 7;
  ASSERT_EQ(iplug::AAX_CIPlugParameters::StaticDescribe(&descriptor, info), AAX_SUCCESS);
  const auto& c = *descriptor.components.at(0);
  int global = 0, inputs = 0, outputs = 0, aux = 0, meterNodes = 0, transport = 0;
  for (const auto& node : c.nodes)
  {
    global += node.midiType == AAX_eMIDINodeType_Global;
    inputs += node.midiType == AAX_eMIDINodeType_LocalInput;
    outputs += node.midiType == AAX_eMIDINodeType_LocalOutput;
    transport += node.midiType == AAX_eMIDINodeType_Transport;
    aux += node.kind == "AuxOutputStem";
    // The three meters share one node, so a node must carry all of them to be counted.
    meterNodes += node.kind == "Meters" && node.meters == 3;
  }
  EXPECT_EQ(global, 1);
  // The ordinary input node plus the capped number of additional ones; 40 were asked for.
  EXPECT_EQ(inputs, 1 + iplug::kMaxAdditionalMIDINodes);
  EXPECT_EQ(outputs, 1);
  EXPECT_EQ(transport, 0);
  EXPECT_EQ(aux, iplug::kMaxAuxOutputStems);
  EXPECT_EQ(meterNodes, 1);
  const auto& p = c.registered;
  EXPECT_EQ(p.at(AAX_eProperty_HybridInputStemFormat), static_cast<int32_t>(AAX_eStemFormat_Stereo));
  EXPECT_EQ(p.at(AAX_eProperty_HybridOutputStemFormat), static_cast<int32_t>(AAX_eStemFormat_5_1));
  EXPECT_EQ(p.at(AAX_eProperty_UsesHostGeneratedGUI), 1);
  // Bypass is written even when off. The multi-mono constraint below appears only when support is
  // off, and is then 0.
  EXPECT_EQ(p.at(AAX_eProperty_CanBypass), 0);
  EXPECT_EQ(p.at(AAX_eProperty_Constraint_MultiMonoSupport), 0);
  EXPECT_EQ(p.at(AAX_eProperty_LatencyContribution), 7);
  EXPECT_EQ(p.count(AAX_eProperty_PlugInID_AudioSuite), 0u); // 'none'
  EXPECT_EQ(p.count(AAX_eProperty_UsesTransport), 0u);

  // One hybrid format alone is not described.
  regtest::RecordingDescriptor second(log, faults);
  iplug::AAX_SIPlugSetupInfo half;
  // The input format is set here, yet it must not be registered without its partner.
  half.mHybridInputStemFormat = AAX_eStemFormat_Stereo;
  ASSERT_EQ(iplug::AAX_CIPlugParameters::StaticDescribe(&second, half), AAX_SUCCESS);
  EXPECT_EQ(second.components.at(0)->registered.count(AAX_eProperty_HybridInputStemFormat), 0u);
}

TEST(StaticDescribe, AnyFailedStepRaisesAResultError)
{
  for (const char* step : {"AddAudioIn", "AddMIDINode", "AddProperty", "AddProcessProc_Native", "AddComponent"})
  {
    SCOPED_TRACE(step);
    regtest::CallLog log;
    regtest::Faults faults;
    // The first call of the named step fails. Each step has fresh recorders, so no call count
    // carries over.
    faults.Add({step, 1, AAX_ERROR_PORT_ID_OUT_OF_RANGE});
    regtest::RecordingDescriptor descriptor(log, faults);
    iplug::AAX_SIPlugSetupInfo info;
    // This brings in a MIDI node, so that the AddMIDINode fault has a call to fail.
    info.mNeedsTransport = true;
    try
    {
      iplug::AAX_CIPlugParameters::StaticDescribe(&descriptor, info);
      ADD_FAILURE() << "no exception";
    }
    catch (const AAX::Exception::ResultError& e)
    {
      EXPECT_EQ(e.Result(), AAX_ERROR_PORT_ID_OUT_OF_RANGE);
      EXPECT_STREQ(e.what(), "AAX_ERROR_PORT_ID_OUT_OF_RANGE (-20016)");
    }
    // A component joins the effect through AddComponent, so a failure there or earlier leaves none
    // behind.
    EXPECT_TRUE(descriptor.components.empty());
  }
}

} // namespace
