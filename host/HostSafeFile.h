#pragma once
// Files the host writes (audio, state, snapshots), written so that the file
// at the target path is either the old one or the complete new one, and the
// checks on every path a command names, made before any work starts.
//
// A target is resolved first: a symbolic link is followed and the file it
// points to is the one replaced. Only a regular file or an absent one is
// replaced; a folder, a device, a FIFO, a socket and a read-only file are
// refused. The new contents go into a temporary file of a short name of its
// own, created exclusively in the target's folder with the mode the target
// has (or 0666 less the umask for a new file); it is synced, renamed over the
// target, and the folder is synced. A temporary file is removed when the
// write fails, when the command ends early, and when the process is ended by
// SIGINT, SIGTERM or SIGHUP (or crashes with SIGSEGV or SIGBUS).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vhost {

// The path a file will be written at, checked: throws HostError
// ("cannot write WHAT PATH: ...") when it cannot be replaced safely.
class OutputTarget
{
public:
  OutputTarget(const std::string& path, const std::string& what);

  const std::string& Path() const { return mPath; }         // as named
  const std::string& What() const { return mWhat; }         // "output file", "state file", ...
  const std::string& Resolved() const { return mResolved; } // the file that gets replaced
  const std::string& Folder() const { return mFolder; }     // its folder, resolved
  bool Exists() const { return mExists; }
  mode_t Mode() const { return mMode; }  // the mode the new file gets
  uid_t Owner() const { return mOwner; } // the replaced file's owner and group
  gid_t Group() const { return mGroup; }

private:
  std::string mPath;
  std::string mWhat;
  std::string mResolved;
  std::string mFolder;
  bool mExists = false;
  mode_t mMode = 0;
  uid_t mOwner = 0;
  gid_t mGroup = 0;
};

// A new version of a target under construction. The temporary file exists
// from construction; Commit puts it in place, and without Commit it is
// removed.
class SafeOutputFile
{
public:
  explicit SafeOutputFile(const OutputTarget& target);
  ~SafeOutputFile();
  SafeOutputFile(const SafeOutputFile&) = delete;
  SafeOutputFile& operator=(const SafeOutputFile&) = delete;

  const OutputTarget& Target() const { return mTarget; }
  // The open temporary file, for writers that take a descriptor...
  int Descriptor() const { return mFd; }
  // ...and a name of the same open file for writers that take a path.
  std::string DescriptorPath() const;

  // Writes all of data at the current position; throws HostError.
  void Write(const void* data, size_t size);
  // Syncs, renames over the target, syncs the folder; throws HostError
  // (and removes the temporary file) when a step fails.
  void Commit();
  // Removes the temporary file now.
  void Discard();

private:
  OutputTarget mTarget;
  std::string mTemp;
  int mFd = -1;
  int mSlot = -1;
};

// Writes a whole small file safely.
void WriteFileSafely(const OutputTarget& target, const std::vector<uint8_t>& data);

// A file a command names on its command line: the option and the path.
struct NamedFile
{
  std::string option; // "--in", "--out", ...
  std::string path;
};

// Refuses (HostError) two options that name the same file, compared by
// device and inode, or for a path that does not exist yet by its folder's
// device and inode and its name. Empty paths are skipped. A pair of options
// listed in allowed may name the same file (a file read completely before
// the other is written).
void RequireDistinctFiles(const std::vector<NamedFile>& files,
                          const std::vector<std::pair<std::string, std::string>>& allowed = {});

} // namespace vhost
