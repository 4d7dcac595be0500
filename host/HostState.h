#pragma once
// State files: the chunk's data bytes, exactly as the host's record carries
// them, and their decoding for people.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HostInstance.h"

namespace vhost {

// Reads a state file; an unreadable (or absurdly large) file is a HostError.
std::vector<uint8_t> ReadStateFile(const std::string& path);
// Writes one completely or not at all (HostSafeFile.h), or throws HostError.
void WriteStateFile(const std::string& path, const std::vector<uint8_t>& data);

// What a restore of this many bytes brings back, in words: which editor
// fields and parameter values were read, which parameter was set to its
// zero brought into range, and that later ones kept their values.
std::string DescribeRestore(const HostInstance& instance, size_t bytes);

// The editor part at the front of a saved state. The scale is kept as its
// bits, so that a part read and written again is the same bytes whatever
// they hold (a NaN included).
struct EditorPart
{
  int32_t width = 0;
  int32_t height = 0;
  uint32_t scaleBits = 0;

  float Scale() const;
  void SetScale(float scale);
};
// The part, or nothing when the state is too short to hold one.
std::optional<EditorPart> ReadEditorPart(const std::vector<uint8_t>& state);
// Overwrites the part at the front of a state that holds one.
void WriteEditorPart(std::vector<uint8_t>& state, const EditorPart& part);

// The saved value of the parameter of this index, or nothing when the state
// is too short to hold it.
std::optional<double> ReadSavedValue(const std::vector<uint8_t>& state, size_t index);

// Hex lines, 16 bytes each, with the offset in front.
std::string HexDump(const std::vector<uint8_t>& data);

} // namespace vhost
