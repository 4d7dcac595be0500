// The bundle's entry points and the SDK registration behind them, with the
// bundle's own collection.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordingCollection.h"
#include "aax/AAX_CHostServices.h"
#include "aax/AAX_VCollection.h"
#include "aax/ACFAPI.h"

using ::testing::ElementsAre;
using namespace regtest;

namespace {

// Starts the module with a recording services object before each test and shuts it down
// afterwards, so a test can read the reports and traces that reached that object. TearDown makes
// one shutdown, so a test that shuts down by itself must start the module again before it ends.
class EntryPoints : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(ACFStartup(&services), ACF_OK); }
  void TearDown() override { ACFShutdown(nullptr); }
  RecordingHostServices services;
};

TEST_F(EntryPoints, RegisterPluginHandsOverTheWholeDescription)
{
  IACFPluginDefinition* definition = nullptr;
  ASSERT_EQ(ACFRegisterPlugin(&services, &definition), ACF_OK);
  ASSERT_NE(definition, nullptr);
  // A live definition keeps the module loaded, so the answer changes to ACF_OK only at the last
  // release below.
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_FALSE);

  const AAX_SPluginRecord& plugin = definition->GetPluginRecord();
  EXPECT_EQ(plugin.mManufacturerName, "Dranwick");
  EXPECT_THAT(plugin.mPackageNames, ElementsAre("Velmora"));
  EXPECT_EQ(plugin.mPackageVersion, 0x00010000u);
  ASSERT_EQ(plugin.mEffects.size(), 1u);
  const AAX_SEffectRecord& effect = plugin.mEffects[0];
  EXPECT_EQ(effect.mEffectID, "com.Dranwick.aax.Velmora");
  EXPECT_THAT(effect.mNames, ElementsAre("Velmora"));
  EXPECT_THAT(effect.mCategories, ElementsAre(0x40u));
  EXPECT_NE(effect.ProcPtr(kAAX_ProcPtrID_Create_EffectParameters), nullptr);
  EXPECT_NE(effect.ProcPtr(kAAX_ProcPtrID_Create_EffectGUI), nullptr);
  ASSERT_EQ(effect.mComponents.size(), 2u);
  const uint32_t natives[] = {0x49454631, 0x49454632};
  const uint32_t stems[] = {0x00000001, 0x00010002};
  for (size_t i = 0; i < 2; ++i)
  {
    ASSERT_EQ(effect.mComponents[i].mProcessProcs.size(), 1u);
    const auto& proc = effect.mComponents[i].mProcessProcs[0];
    AAX_CPropertyValue value = 0;
    // The variable is reused for two properties, so a missing one must stop the test here rather
    // than let a leftover value be compared.
    ASSERT_TRUE(proc.Property(AAX_eProperty_PlugInID_Native, &value));
    EXPECT_EQ(static_cast<uint32_t>(value), natives[i]);
    ASSERT_TRUE(proc.Property(AAX_eProperty_OutputStemFormat, &value));
    EXPECT_EQ(static_cast<uint32_t>(value), stems[i]);
    EXPECT_NE(proc.mNativeProc, nullptr);
  }
  EXPECT_TRUE(services.asserts.empty());
  EXPECT_TRUE(services.traces.empty());

  // A second reference keeps the definition; the last release ends it.
  void* again = nullptr;
  ASSERT_EQ(definition->QueryInterface(IID_IACFPluginDefinition, &again), ACF_OK);
  definition->Release();
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_FALSE);
  static_cast<IACFPluginDefinition*>(again)->Release();
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);
}

TEST_F(EntryPoints, NoHostObjectGivesNullObjectThroughTheCheckedResult)
{
  // A non-null start value shows that the failing call clears the output itself. The pointer is
  // never followed.
  IACFPluginDefinition* definition = reinterpret_cast<IACFPluginDefinition*>(0x1);
  EXPECT_EQ(ACFRegisterPlugin(nullptr, &definition), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(definition, nullptr);
  // The host argument is null, so both traces reach the object given at start-up: one when the
  // checked result throws, one when the registration catches it.
  EXPECT_THAT(services.traces, ElementsAre("AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)",
                                           "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"));
  EXPECT_EQ(ACFRegisterPlugin(&services, nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST_F(EntryPoints, AnEscapingExceptionBecomesUnexpected)
{
  // The trace of the failure itself fails, inside the caller's handler.
  services.throwOnTrace = true;
  IACFPluginDefinition* definition = nullptr;
  // The same null host gives AAX_ERROR_NULL_OBJECT when tracing works. Here a second exception
  // leaves the handler that would have returned that code, and the entry point turns it into this
  // general failure.
  EXPECT_EQ(ACFRegisterPlugin(nullptr, &definition), static_cast<ACFRESULT>(0x8000FFFF));
  EXPECT_EQ(definition, nullptr);
}

TEST_F(EntryPoints, AssertionReportsGoToTheServicesGivenAtStartup)
{
  AAX_CHostServices::HandleAssertFailure("file", 12, "cond", 1);
  EXPECT_THAT(services.asserts, ElementsAre("file:12:cond:1"));
  ACFShutdown(nullptr);
  EXPECT_EQ(services.refs, 1); // the reference taken at start-up is given back
  // With no services set, a report is dropped and still returns success, so the recorded list
  // stays at one entry.
  EXPECT_EQ(AAX_CHostServices::HandleAssertFailure("file", 13, "cond", 1), AAX_SUCCESS);
  EXPECT_EQ(services.asserts.size(), 1u);

  // A host object without the services leaves none set.
  struct NoServices final : IACFUnknown
  {
    // Refusing each interface leaves start-up without services, yet start-up itself still
    // succeeds.
    ACFRESULT QueryInterface(const acfIID&, void**) override { return ACF_E_NOINTERFACE; }
    // The object lives on the stack, so the counts are constants and nothing is deleted.
    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }
  } bare;
  ASSERT_EQ(ACFStartup(&bare), ACF_OK);
  AAX_CHostServices::HandleAssertFailure("file", 14, "cond", 1);
  EXPECT_EQ(services.asserts.size(), 1u);
}

TEST_F(EntryPoints, ServicesStayUntilTheLastShutdown)
{
  // The module started a second time, as when a host loads it twice.
  ASSERT_EQ(ACFStartup(&services), ACF_OK);
  // Two start-ups are open and this closes one. The services must survive it and go only with the
  // next shutdown, which also brings the reference count back to 1.
  ACFShutdown(nullptr);
  AAX_CHostServices::HandleAssertFailure("file", 1, "still here", 1);
  EXPECT_THAT(services.asserts, ElementsAre("file:1:still here:1"));
  ACFShutdown(nullptr);
  AAX_CHostServices::HandleAssertFailure("file", 2, "gone", 1);
  EXPECT_EQ(services.asserts.size(), 1u);
  EXPECT_EQ(services.refs, 1);
  ASSERT_EQ(ACFStartup(&services), ACF_OK); // for TearDown
}

TEST_F(EntryPoints, TheOtherEntryPoints)
{
  acfUInt64 version = 0;
  EXPECT_EQ(ACFGetSDKVersion(&version), ACF_OK);
  EXPECT_EQ(version, kAAX_SDK_Version);
  EXPECT_EQ(ACFGetSDKVersion(nullptr), ACF_E_POINTER);
  EXPECT_EQ(ACFRegisterComponent(&services, 0, nullptr), ACF_E_NOTIMPL);
  // Preset to a non-null value to show that a refused class also clears the output.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ACFGetClassFactory(&services, acfCLSID{}, IID_IACFUnknown, &out), ACF_CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
}

TEST(BundleCollection, RefusesWhatItCannotRecord)
{
  RecordingHostServices host;
  AAX_VCollection collection(&host);
  AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(collection.AddEffect("id", descriptor), AAX_SUCCESS);
  EXPECT_EQ(collection.AddEffect("id", descriptor), AAX_ERROR_DUPLICATE_EFFECT_ID);
  regtest::CallLog log;
  regtest::Faults faults;
  // This descriptor has the right interface but was not made by the collection. No fault is set,
  // so the refusal is the collection's own.
  regtest::RecordingDescriptor foreign(log, faults);
  EXPECT_EQ(collection.AddEffect("other", &foreign), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.AddEffect(nullptr, descriptor), AAX_ERROR_NULL_OBJECT);

  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  regtest::RecordingPropertyMap foreignMap(log, faults);
  // A lambda without captures converts to the plain function pointer. With a valid callback, the
  // foreign property map is the only reason left for the refusal.
  const AAX_CProcessProc render = [](void* const[], const void*) {};
  EXPECT_EQ(component->AddProcessProc_Native(render, &foreignMap), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component->AddProcessProc_Native(nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
  regtest::RecordingComponent foreignComponent(log, faults);
  // A foreign component gets its own code, unlike the foreign descriptor and map above.
  EXPECT_EQ(descriptor->AddComponent(&foreignComponent), AAX_ERROR_NULL_COMPONENT);

  // Without a host there is nothing to describe into.
  AAX_VCollection orphan(nullptr);
  EXPECT_EQ(orphan.NewDescriptor(), nullptr);
  EXPECT_EQ(orphan.GetIUnknown(), nullptr);
}

} // namespace
