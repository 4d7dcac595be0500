/*
 * Holds a plug-in's identity and turns its parameter values into a flat run of bytes and back.
 * SetIdentity copies the configuration record into the members that the getters read. The state
 * hooks simply forward to the parameter serialisers, which an override can still call around its
 * own data.
 */
#include "iplug/IPlugPluginBase.h"

#include <cmath>

namespace iplug {

IPluginBase::IPluginBase(int nParams, int nPresets) : igraphics::IGEditorDelegate(nParams)
{
  for (int i = 0; i < nPresets; ++i)
    mPresets.AddOwned(std::make_unique<IPreset>());
}

IPluginBase::~IPluginBase() = default;

void IPluginBase::SetIdentity(const Config& config)
{
  mPluginName.Set(config.pluginName);
  mProductName.Set(config.productName);
  mMfrName.Set(config.mfrName);
  mBundleID.Set(config.bundleID);
  mUniqueID = config.uniqueID;
  mMfrID = config.mfrID;
  mVersion = config.vendorVersion;
  mStateChunks = config.plugDoesChunks;
  mDoesMIDIIn = config.plugDoesMidiIn;
  mDoesMIDIOut = config.plugDoesMidiOut;
  mDoesMPE = config.plugDoesMPE;
  mHostResize = config.plugHostResize;
  mPlugType = config.plugType;
  mHasUI = config.plugHasUI;
}

void IPluginBase::GetPluginVersion(int& major, int& minor, int& patch) const
{
  // 0x00010203 splits into 1, 2 and 3. The mask on major drops the sign bits that shifting a
  // negative version would bring in.
  major = (mVersion >> 16) & 0xFFFF;
  minor = (mVersion >> 8) & 0xFF;
  patch = mVersion & 0xFF;
}

bool IPluginBase::SerializeState(IByteChunk& chunk) const
{
  return SerializeParams(chunk);
}

int IPluginBase::UnserializeState(const IByteChunk& chunk, int startPos)
{
  return UnserializeParams(chunk, startPos);
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  // The chunk carries no count or names, so index order is the format: reordering parameters would
  // load saved values into the wrong ones.
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = GetParam(i)->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  if (pos >= 0)
  {
    // With three parameters and 20 bytes from position 0, the reads at 0 and 8 succeed and the
    // third returns -1; parameters after a failed one keep their values.
    for (int i = 0; i < NParams() && pos >= 0; ++i)
    {
      IParam* param = GetParam(i);
      double value = 0.0; // stays 0.0 when the read fails
      pos = chunk.Get(&value, pos);
      if (std::isnan(value))
        value = param->GetDefault(); // a NaN would silence the signal path for good
      param->Set(value);
    }
  }
  OnParamReset(kPresetRecall);
  return pos;
}

} // namespace iplug
