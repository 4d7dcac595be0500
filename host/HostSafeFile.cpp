/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target.
 * OutputTarget resolves the path and checks folder, kind and permissions before anything is
 * written; SafeOutputFile creates and fills the temporary file, and Commit syncs it, renames it
 * and syncs the folder. Without a Commit the destructor removes the temporary file. A fixed table
 * of paths, shared with the signal handlers, lets them remove it too when the process is stopped.
 * RequireDistinctFiles stands apart and refuses two options that lead to the same file.
 */
#include "HostSafeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "HostError.h"

namespace vhost {

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit on a chain of links
constexpr const char* kTempPattern = ".velmora-XXXXXX";

std::string ErrnoText(int error)
{
  return std::strerror(error);
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can be resolved on its own.
std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
  return folder == "/" ? "/" + name : folder + "/" + name;
}

const char* KindOf(mode_t mode)
{
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISCHR(mode))
    return "a character device";
  if (S_ISBLK(mode))
    return "a block device";
  if (S_ISFIFO(mode))
    return "a FIFO";
  if (S_ISSOCK(mode))
    return "a socket";
  return "a special file";
}

bool InGroup(gid_t gid)
{
  // The effective group need not be in the list getgroups returns, so it is tested separately.
  if (getegid() == gid)
    return true;
  gid_t groups[NGROUPS_MAX];
  const int n = getgroups(NGROUPS_MAX, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == gid)
      return true;
  return false;
}

// By the mode bits that apply to this process; for the superuser, whom
// permissions do not stop, a file with no write bit at all is read-only.
bool ReadOnlyByMode(const struct stat& st)
{
  const uid_t uid = geteuid();
  if (uid == 0)
    return (st.st_mode & 0222) == 0;
  // Only the first class that matches decides, as in the kernel's own check: mode 0464 is
  // read-only for the owner although the group may write.
  if (st.st_uid == uid)
    return (st.st_mode & S_IWUSR) == 0;
  if (InGroup(st.st_gid))
    return (st.st_mode & S_IWGRP) == 0;
  return (st.st_mode & S_IWOTH) == 0;
}

mode_t NewFileMode()
{
  static const mode_t mode = [] {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644. The result is kept, so a later change of the mask is not seen.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// Follows the links that end path (not those in its folders, which the
// folder's resolution takes care of).
std::string FollowLinks(const std::string& path, const std::string& fail)
{
  std::string current = path;
  for (int hops = 0;; ++hops)
  {
    struct stat st
    {};
    // A name that does not exist ends the chain as well, so a dangling link leads to the file it
    // would create.
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current;
    // Ends a cycle of links: 40 are followed, and a 41st is an error.
    if (hops == kMaxLinks)
      throw HostError(fail + "too many symbolic links");
    char buf[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
    if (n < 0)
      throw HostError(fail + "cannot read the symbolic link " + current + ": " + ErrnoText(errno));
    // readlink writes no terminating zero, so the length comes from n.
    const std::string link(buf, static_cast<size_t>(n));
    // A relative link counts from the folder that holds it: /a/x pointing to ../b/y becomes
    // /a/../b/y, and realpath later resolves the "..".
    current = !link.empty() && link[0] == '/' ? link : Join(FolderOf(current), link);
  }
}

// Where a path leads: the resolved folder and the name in it.
struct Location
{
  std::string folder;
  std::string name;
};

Location Locate(const std::string& path, const std::string& fail)
{
  if (path.empty())
    throw HostError(fail + "the name is empty");
  const std::string target = FollowLinks(path, fail);
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  char resolved[PATH_MAX];
  // Only the folder is resolved, because realpath fails for a file that does not exist yet.
  if (!realpath(folder.c_str(), resolved))
  {
    if (errno == ENOENT || errno == ENOTDIR)
      throw HostError(fail + "the folder " + folder + " is missing");
    throw HostError(fail + "the folder " + folder + ": " + ErrnoText(errno));
  }
  return {resolved, name};
}

// --- temporary files the signal handlers remove ---------------------------------

// A fixed table, so that a handler only reads memory that is already there.
constexpr int kSlots = 16;
// The path is written before used is set with release order, and a handler reads it only after
// seeing used set, so it does not meet a half-written path.
struct TempSlot
{
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
TempSlot gSlots[kSlots];
// Keeps two threads from taking the same slot. The handlers do not take it, since locking a mutex
// is not allowed in a signal handler.
std::mutex gSlotsMutex;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS};
// Shares its index with kCleanupSignals and holds what was installed for that signal before.
struct sigaction gPrevious[sizeof kCleanupSignals / sizeof kCleanupSignals[0]];

// Runs inside a signal handler, so it keeps to atomic loads and unlink, which may be called there.
void RemoveTempFiles()
{
  for (auto& slot : gSlots)
    if (slot.used.load(std::memory_order_acquire))
      unlink(slot.path);
}

extern "C" void OnFatalSignal(int sig, siginfo_t* info, void*)
{
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved = errno;
  RemoveTempFiles();
  size_t index = 0;
  // Ends without a bound, because the handler is installed only for signals in this table.
  while (kCleanupSignals[index] != sig)
    ++index;
  if (sig == SIGSEGV || sig == SIGBUS)
  {
    // The handler that was there before takes over. A real fault happens
    // again when the instruction is retried; a sent signal is sent again.
    sigaction(sig, &gPrevious[index], nullptr);
    errno = saved;
    // A code of zero or less marks a signal sent by a process, as by kill, where no faulting
    // instruction would raise it again.
    if (info && info->si_code <= 0)
      raise(sig);
    return;
  }
  struct sigaction action
  {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  errno = saved;
  // Delivered when this handler returns: the process ends by the signal.
  raise(sig);
}

void InstallHandlers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < sizeof kCleanupSignals / sizeof kCleanupSignals[0]; ++i)
    {
      const int sig = kCleanupSignals[i];
      // Stored before the new handler goes in, so that the handler finds the entry filled.
      sigaction(sig, nullptr, &gPrevious[i]);
      // A signal the caller chose to ignore (as nohup does) stays ignored.
      if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN)
        continue;
      struct sigaction action
      {};
      action.sa_sigaction = OnFatalSignal;
      action.sa_flags = SA_SIGINFO;
      sigemptyset(&action.sa_mask);
      // Holds back the other cleanup signals on this thread while the handler runs.
      for (int other : kCleanupSignals)
        sigaddset(&action.sa_mask, other);
      sigaction(sig, &action, nullptr);
    }
  });
}

// Returns the slot, or -1 when all 16 are taken. A file without a slot is still removed by
// Discard, but not by a signal handler.
int Register(const std::string& path)
{
  InstallHandlers();
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  for (int i = 0; i < kSlots; ++i)
    if (!gSlots[i].used.load(std::memory_order_relaxed))
    {
      // Fits with its terminating zero, because OutputTarget refuses a folder where the temporary
      // path would reach PATH_MAX bytes.
      std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
      gSlots[i].used.store(true, std::memory_order_release);
      return i;
    }
  return -1;
}

void Unregister(int slot)
{
  if (slot < 0)
    return;
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  gSlots[slot].used.store(false, std::memory_order_release);
}

} // namespace

// --- targets -------------------------------------------------------------------

OutputTarget::OutputTarget(const std::string& path, const std::string& what) : mPath(path), mWhat(what)
{
  const std::string fail = "cannot write " + what + " " + path + ": ";
  // Tested before Locate, as the name after the last slash would be empty.
  if (!path.empty() && path.back() == '/')
  {
    struct stat st
    {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      throw HostError(fail + "it is a folder");
    throw HostError(fail + "the name ends in '/'");
  }
  const Location location = Locate(path, fail);
  mFolder = location.folder;
  mResolved = Join(mFolder, location.name);
  if (location.name == "." || location.name == "..")
    throw HostError(fail + "it is a folder");

  struct stat st
  {};
  if (lstat(mResolved.c_str(), &st) == 0)
  {
    mExists = true;
    if (S_ISDIR(st.st_mode))
      throw HostError(fail + "it is a folder");
    if (!S_ISREG(st.st_mode))
      throw HostError(fail + "it is " + KindOf(st.st_mode) + "; only a regular file is replaced");
    // rename needs permission only on the folder and would replace a read-only file, so the file's
    // own bits are tested here.
    if (ReadOnlyByMode(st))
      throw HostError(fail + "the file is read-only");
    // The new file takes over these bits, the set-ID and sticky bits included.
    mMode = st.st_mode & 07777;
    mOwner = st.st_uid;
    mGroup = st.st_gid;
  }
  else
  {
    mMode = NewFileMode();
  }

  struct stat folder
  {};
  if (stat(mFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    throw HostError(fail + "the folder " + mFolder + " is missing");
  const long nameMax = pathconf(mFolder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 when there is no fixed limit or it cannot tell; the test is then skipped.
  if (nameMax > 0 && location.name.size() > static_cast<size_t>(nameMax))
    throw HostError(fail + "the name is " + std::to_string(location.name.size()) + " bytes long; the folder " +
                    mFolder + " takes names of up to " + std::to_string(nameMax));
  if (mResolved.size() >= PATH_MAX || Join(mFolder, kTempPattern).size() >= PATH_MAX)
    throw HostError(fail + "the path is longer than " + std::to_string(PATH_MAX - 1) + " bytes");
  // Creating the temporary file and renaming it both change the folder, so it must be writable
  // even when the target exists.
  if (access(mFolder.c_str(), W_OK | X_OK) != 0)
    throw HostError(fail + "the folder " + mFolder + " is not writable (" + ErrnoText(errno) + ")");
}

// --- files ---------------------------------------------------------------------

SafeOutputFile::SafeOutputFile(const OutputTarget& target) : mTarget(target)
{
  // In the target's own folder, because rename does not work across file systems.
  std::string pattern = Join(target.Folder(), kTempPattern);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // Blocked, so that no handler runs between the file's creation and its
  // entry in the table.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  mFd = mkostemp(buf.data(), O_CLOEXEC);
  // Kept now, before the calls below can change errno.
  const int error = errno;
  if (mFd >= 0)
  {
    mTemp = buf.data();
    mSlot = Register(mTemp);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (mFd < 0)
    throw HostError("cannot write " + target.What() + " " + target.Path() + ": cannot create a file in " +
                    target.Folder() + " (" + ErrnoText(error) + ")");
  // The superuser can keep the replaced file's owner as well; others own
  // what they write.
  if (target.Exists() && geteuid() == 0 && fchown(mFd, target.Owner(), target.Group()) != 0)
  {
    const int chownError = errno;
    // The destructor does not run when the constructor throws, so the file is removed here.
    Discard();
    throw HostError("cannot write " + target.What() + " " + target.Path() + ": " + ErrnoText(chownError));
  }
  // Needed for new files too, as mkostemp creates them with mode 0600. It comes after fchown,
  // which may clear the set-ID bits.
  if (fchmod(mFd, target.Mode()) != 0)
  {
    const int chmodError = errno;
    Discard();
    throw HostError("cannot write " + target.What() + " " + target.Path() + ": " + ErrnoText(chmodError));
  }
}

SafeOutputFile::~SafeOutputFile()
{
  Discard();
}

std::string SafeOutputFile::DescriptorPath() const
{
  const std::string proc = "/proc/self/fd/" + std::to_string(mFd);
  struct stat viaProc
  {
  }, direct{};
  // The /proc path is used only if it leads to the same inode on the same device; where /proc is
  // not mounted, the temporary file's name serves.
  if (stat(proc.c_str(), &viaProc) == 0 && fstat(mFd, &direct) == 0 && viaProc.st_ino == direct.st_ino &&
      viaProc.st_dev == direct.st_dev)
    return proc;
  return mTemp;
}

void SafeOutputFile::Write(const void* data, size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t n = ::write(mFd, bytes, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      // A write of zero bytes sets no errno, so it is reported as a full disk.
      const int error = n < 0 ? errno : ENOSPC;
      throw HostError("cannot write " + mTarget.What() + " " + mTarget.Path() + ": " + ErrnoText(error));
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void SafeOutputFile::Commit()
{
  const std::string fail = "cannot write " + mTarget.What() + " " + mTarget.Path() + ": ";
  if (mFd < 0)
    throw HostError(fail + "the file was already discarded");
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (fsync(mFd) != 0)
  {
    const int error = errno;
    Discard();
    throw HostError(fail + ErrnoText(error));
  }
  const int fd = mFd;
  // Cleared first, so that Discard does not close the same number again after a failed close;
  // another thread may have been given it by then.
  mFd = -1;
  if (close(fd) != 0)
  {
    const int error = errno;
    Discard();
    throw HostError(fail + ErrnoText(error));
  }
  // Replaces the target in one step; up to here the old file is untouched.
  if (rename(mTemp.c_str(), mTarget.Resolved().c_str()) != 0)
  {
    const int error = errno;
    Discard();
    throw HostError(fail + ErrnoText(error));
  }
  Unregister(mSlot);
  // With slot and name cleared, a later Discard has nothing to remove.
  mSlot = -1;
  mTemp.clear();
  const int folder = open(mTarget.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0)
  {
    const bool synced = fsync(folder) == 0 || errno == EINVAL; // some file systems do not sync folders
    close(folder);
    // The target already holds the new content here; the error concerns only whether the rename
    // would survive a crash.
    if (!synced)
      throw HostError(fail + "the folder " + mTarget.Folder() + " could not be synced");
  }
}

// Each step clears its own member, so a second call, such as the destructor's after a failed
// Commit, does nothing. The slot is freed after the unlink, so a signal in between still finds the
// path in the table.
void SafeOutputFile::Discard()
{
  if (mFd >= 0)
  {
    close(mFd);
    mFd = -1;
  }
  if (!mTemp.empty())
  {
    unlink(mTemp.c_str());
    mTemp.clear();
  }
  Unregister(mSlot);
  mSlot = -1;
}

void WriteFileSafely(const OutputTarget& target, const std::vector<uint8_t>& data)
{
  SafeOutputFile file(target);
  file.Write(data.data(), data.size());
  file.Commit();
}

// --- distinct files ------------------------------------------------------------

namespace {

// For an existing file, device and inode are its own and the name stays empty. For one still to be
// created they are its folder's, and the name tells it from others there. An unknown identity
// equals nothing, not even another unknown one.
struct Identity
{
  dev_t device = 0;
  ino_t inode = 0;
  std::string name; // for a file that does not exist yet
  bool known = false;

  bool operator==(const Identity& other) const
  {
    return known && other.known && device == other.device && inode == other.inode && name == other.name;
  }
};

Identity IdentityOf(const std::string& path)
{
  Identity id;
  struct stat st
  {};
  // stat follows links, so a link and its target count as one file, and so do two hard links.
  if (stat(path.c_str(), &st) == 0)
  {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.known = true;
    return id;
  }
  try
  {
    const Location location = Locate(path, "");
    if (stat(location.folder.c_str(), &st) == 0)
    {
      id.device = st.st_dev;
      id.inode = st.st_ino;
      id.name = location.name;
      id.known = true;
    }
  }
  catch (const HostError&)
  {
    // A path whose folder is missing is reported by its own check.
  }
  return id;
}

} // namespace

void RequireDistinctFiles(const std::vector<NamedFile>& files,
                          const std::vector<std::pair<std::string, std::string>>& allowed)
{
  std::vector<Identity> ids;
  // An empty path stays unknown and so clashes with nothing.
  for (const auto& file : files)
    ids.push_back(file.path.empty() ? Identity{} : IdentityOf(file.path));
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j)
    {
      if (!(ids[i] == ids[j]))
        continue;
      bool permitted = false;
      // An allowed pair of options matches in either order.
      for (const auto& [a, b] : allowed)
        permitted =
          permitted || (files[i].option == a && files[j].option == b) || (files[i].option == b && files[j].option == a);
      if (!permitted)
        throw HostError(files[i].option + " " + files[i].path + " and " + files[j].option + " " + files[j].path +
                        " are the same file; give each its own");
    }
}

} // namespace vhost
