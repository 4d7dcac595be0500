/*
 * Converts saved states between raw bytes, files and text for people. A state is an editor part
 * (width, height and scale bits, 4 bytes each) followed by one double per parameter, in parameter
 * order. The file functions report trouble as HostError, while the byte decoders answer a state
 * that is too short with nothing.
 */
#include "HostState.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "HostError.h"
#include "HostProduct.h"
#include "HostSafeFile.h"

namespace vhost {

namespace {
using product::kEditorPartBytes;
using product::kValueBytes;
constexpr std::streamoff kLargestStateFile = 64 << 20;
} // namespace

float EditorPart::Scale() const
{
  float scale = 0.0f;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  return scale;
}

void EditorPart::SetScale(float scale)
{
  std::memcpy(&scaleBits, &scale, sizeof scale);
}

std::optional<EditorPart> ReadEditorPart(const std::vector<uint8_t>& state)
{
  if (state.size() < kEditorPartBytes)
    return std::nullopt;
  EditorPart part;
  std::memcpy(&part.width, state.data(), 4);
  std::memcpy(&part.height, state.data() + 4, 4);
  std::memcpy(&part.scaleBits, state.data() + 8, 4);
  return part;
}

std::optional<double> ReadSavedValue(const std::vector<uint8_t>& state, size_t index)
{
  // Values follow the editor part back to back, so index 2 starts two value widths after it, and
  // the value must fit whole.
  const size_t offset = kEditorPartBytes + kValueBytes * index;
  if (state.size() < offset + kValueBytes)
    return std::nullopt;
  double value = 0.0;
  std::memcpy(&value, state.data() + offset, sizeof value);
  return value;
}

void WriteEditorPart(std::vector<uint8_t>& state, const EditorPart& part)
{
  if (state.size() < kEditorPartBytes)
    return;
  std::memcpy(state.data(), &part.width, 4);
  std::memcpy(state.data() + 4, &part.height, 4);
  std::memcpy(state.data() + 8, &part.scaleBits, 4);
}

std::vector<uint8_t> ReadStateFile(const std::string& path)
{
  struct stat st
  {};
  if (stat(path.c_str(), &st) != 0)
    throw HostError("cannot read state file " + path + ": no such file");
  // Checked before opening, because opening a FIFO to read could block until a writer appears.
  if (!S_ISREG(st.st_mode))
    throw HostError("cannot read state file " + path + ": not a file");
  // Opening at the end makes tellg give the size, so the limit is applied before any memory is
  // allocated.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    throw HostError("cannot read state file " + path);
  const std::streamoff size = in.tellg();
  if (size < 0)
    throw HostError("cannot read state file " + path);
  if (size > kLargestStateFile)
    throw HostError("state file " + path + " is too large to be a saved state (" + std::to_string(size) + " bytes)");
  in.seekg(0);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // An empty file skips the read and yields an empty vector, not an error.
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size))
    throw HostError("cannot read state file " + path);
  return data;
}

void WriteStateFile(const std::string& path, const std::vector<uint8_t>& data)
{
  WriteFileSafely(OutputTarget(path, "state file"), data);
}

std::string DescribeRestore(const HostInstance& instance, size_t bytes)
{
  const auto& parameters = instance.Parameters();
  const size_t fullSize = kEditorPartBytes + kValueBytes * parameters.size();
  std::string text = std::to_string(bytes) + " bytes (a full state is " + std::to_string(fullSize) + "): ";
  if (bytes < kEditorPartBytes)
  {
    const char* part = bytes >= 8 ? "editor width and height read" : bytes >= 4 ? "editor width read" : "nothing read";
    return text + part + ", the rest of the editor part counts as 0; no parameter changed";
  }
  // Only whole values count, and surplus bytes cannot raise the number past the parameter count.
  // With five parameters, an editor part and two and a half values give 2: parameters 0 and 1 are
  // named as read, 2 is reported as incomplete, 3 and 4 as kept.
  const size_t values = std::min((bytes - kEditorPartBytes) / kValueBytes, parameters.size());
  text += "editor part";
  if (values == parameters.size())
  {
    text += " and all " + std::to_string(values) + " parameter values read";
    if (bytes > fullSize)
      text += "; the " + std::to_string(bytes - fullSize) + " bytes after them were ignored";
    return text;
  }
  text += values == 0 ? " read, no parameter value" : " and " + std::to_string(values) + " parameter values read (";
  for (size_t i = 0; i < values; ++i)
    text += (i ? ", " : "") + parameters[i].name;
  if (values)
    text += ")";
  // The complete case returned above, so values is below the parameter count and this index
  // exists. A state ending exactly between two values gets here too.
  text += "; " + parameters[values].name + " was incomplete and got 0 brought into its range";
  if (values + 1 < parameters.size())
    text += "; the later parameters kept their values";
  return text;
}

std::string HexDump(const std::vector<uint8_t>& data)
{
  std::string text;
  char buf[24]; // an offset of up to 16 hex digits and a blank
  // 18 bytes give two lines, at 0000 and 0010, the second holding two bytes; no data gives an
  // empty text.
  for (size_t i = 0; i < data.size(); i += 16)
  {
    std::snprintf(buf, sizeof buf, "%04zx ", i);
    text += buf;
    for (size_t j = i; j < i + 16 && j < data.size(); ++j)
    {
      std::snprintf(buf, sizeof buf, " %02X", data[j]);
      text += buf;
    }
    text += "\n";
  }
  return text;
}

} // namespace vhost
