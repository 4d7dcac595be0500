/*
 * Gathers effect descriptions into one reference-counted plug-in definition. The constructor
 * creates the definition, NewDescriptor hands out descriptors the collection owns, and AddEffect
 * copies a descriptor's record into the definition, so a descriptor has to be filled before it is
 * added. GetIUnknown gives the caller a reference of its own, which lets the definition outlive
 * the collection. A file-wide counter follows definitions from construction to destruction.
 */
#include "aax/AAX_VCollection.h"

#include <atomic>
#include <string>

namespace {
std::atomic<int> sLiveDefinitions{0};
}

int AAX_LivePluginDefinitions()
{
  return sLiveDefinitions.load();
}

// Starts with one reference, which belongs to the code that constructed it. The private destructor
// keeps outside code from deleting it, so it ends through Release.
class AAX_CPluginDefinition final : public IACFPluginDefinition
{
public:
  AAX_CPluginDefinition() { ++sLiveDefinitions; }

  ACFRESULT QueryInterface(const acfIID& iid, void** ppOut) override
  {
    if (!ppOut)
      return ACF_E_POINTER;
    *ppOut = nullptr;
    if (!(iid == IID_IACFUnknown) && !(iid == IID_IACFPluginDefinition))
      return ACF_E_NOINTERFACE;
    AddRef();
    *ppOut = static_cast<IACFPluginDefinition*>(this);
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return ++mRefs; }
  acfUInt32 Release() override
  {
    // The new count is kept in a local because mRefs no longer exists after the delete.
    const acfUInt32 left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }
  const AAX_SPluginRecord& GetPluginRecord() const override { return mRecord; }

  AAX_SPluginRecord mRecord;

private:
  ~AAX_CPluginDefinition() override { --sLiveDefinitions; }
  std::atomic<acfUInt32> mRefs{1};
};

AAX_VCollection::AAX_VCollection(IACFUnknown* pUnkHost)
{
  if (pUnkHost)
    mDefinition = new AAX_CPluginDefinition;
}

AAX_VCollection::~AAX_VCollection()
{
  // Gives back the reference from construction; the definition lives on while a caller of
  // GetIUnknown holds another.
  if (mDefinition)
    mDefinition->Release();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
  if (!mDefinition)
    return nullptr;
  mDescriptors.push_back(std::make_unique<AAX_VEffectDescriptor>());
  return mDescriptors.back().get();
}

AAX_Result AAX_VCollection::AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor)
{
  if (!mDefinition || !inEffectID || !inEffectDescriptor)
    return AAX_ERROR_NULL_OBJECT;
  // The interface has to be matched to an owned descriptor, since the record is read through
  // AAX_VEffectDescriptor.
  const AAX_VEffectDescriptor* own = nullptr;
  for (const auto& descriptor : mDescriptors)
    if (descriptor.get() == inEffectDescriptor)
      own = descriptor.get();
  if (!own)
    return AAX_ERROR_NULL_OBJECT;
  // Identifiers are compared by content, and a repeated one leaves the record as it was.
  for (const auto& effect : mDefinition->mRecord.mEffects)
    if (effect.mEffectID == inEffectID)
      return AAX_ERROR_DUPLICATE_EFFECT_ID;
  // This is a copy, so later changes to the descriptor do not reach the definition.
  AAX_SEffectRecord effect = own->Record();
  effect.mEffectID = inEffectID;
  mDefinition->mRecord.mEffects.push_back(std::move(effect));
  return AAX_SUCCESS;
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* inPackageManufacturer)
{
  if (!mDefinition || !inPackageManufacturer)
    return AAX_ERROR_NULL_OBJECT;
  mDefinition->mRecord.mManufacturerName = inPackageManufacturer;
  return AAX_SUCCESS;
}

AAX_Result AAX_VCollection::AddPackageName(const char* inPackageName)
{
  if (!mDefinition || !inPackageName)
    return AAX_ERROR_NULL_OBJECT;
  mDefinition->mRecord.mPackageNames.emplace_back(inPackageName);
  return AAX_SUCCESS;
}

AAX_Result AAX_VCollection::SetPackageVersion(uint32_t inVersion)
{
  if (!mDefinition)
    return AAX_ERROR_NULL_OBJECT;
  mDefinition->mRecord.mPackageVersion = inVersion;
  return AAX_SUCCESS;
}

IACFPluginDefinition* AAX_VCollection::GetIUnknown() const
{
  if (!mDefinition)
    return nullptr;
  mDefinition->AddRef();
  return mDefinition;
}
