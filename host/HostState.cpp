#include "HostState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "HostError.h"
#include "HostProduct.h"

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
  struct stat st{};
  if (stat(path.c_str(), &st) != 0)
    throw HostError("cannot read state file " + path + ": no such file");
  if (!S_ISREG(st.st_mode))
    throw HostError("cannot read state file " + path + ": not a file");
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
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size))
    throw HostError("cannot read state file " + path);
  return data;
}

void RequireWritableLocation(const std::string& path, const std::string& what)
{
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (path.empty() || path.back() == '/' || access(folder.c_str(), W_OK) != 0)
    throw HostError("cannot write " + what + " " + path + ": the folder " + folder + " is missing or not writable");
  // Found now rather than when the finished file cannot replace it.
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw HostError("cannot write " + what + " " + path + ": it is a folder");
}

void WriteStateFile(const std::string& path, const std::vector<uint8_t>& data)
{
  const std::string temp = path + ".part-" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out)
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out || !out.flush())
    {
      std::remove(temp.c_str());
      throw HostError("cannot write state file " + path);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0)
  {
    std::remove(temp.c_str());
    throw HostError("cannot write state file " + path);
  }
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
  text += "; " + parameters[values].name + " was incomplete and got 0 brought into its range";
  if (values + 1 < parameters.size())
    text += "; the later parameters kept their values";
  return text;
}

std::string HexDump(const std::vector<uint8_t>& data)
{
  std::string text;
  char buf[16];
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
