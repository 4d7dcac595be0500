/*
 * Saves the editor state before the parameters and restores in that order, each read starting
 * where the last ended.
 */
#include "plugin/Velmora.h"

bool Velmora::SerializeState(iplug::IByteChunk& chunk) const
{
  SerializeEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int Velmora::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  const int pos = UnserializeEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}
