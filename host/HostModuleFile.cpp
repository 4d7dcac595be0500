/*
 * Checks an ELF file against its own headers without mapping it: the header tables and loadable
 * segments must end within the size that fstat reports. The tests run from the file header to the
 * program header table and then to what that table describes, since the later ones use fields the
 * earlier ones have checked. The first failure throws HostError.
 */
#include "HostModuleFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "HostError.h"

namespace vhost {

namespace {

#if defined(__LP64__)
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

// Reads exactly n bytes at offset, or returns false.
bool ReadAt(int fd, void* out, size_t n, uint64_t offset)
{
  // pread may deliver fewer bytes than asked for, so the loop goes on from what has arrived.
  // Reaching the end of the file before n bytes is a failure.
  size_t done = 0;
  while (done < n)
  {
    const ssize_t got = pread(fd, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Closes the descriptor on every way out, the throws included.
struct FileCloser
{
  int fd;
  ~FileCloser() { close(fd); }
};

} // namespace

void RequireIntactModule(const std::string& modulePath, const std::string& what)
{
  const std::string where = what + ": the module " + modulePath;
  const int fd = open(modulePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw HostError(where + " cannot be read: " + std::strerror(errno));
  FileCloser closer{fd};
  struct stat st
  {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw HostError(where + " is not a regular file");
  const uint64_t size = static_cast<uint64_t>(st.st_size);

  ElfHeader header{};
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0))
    throw HostError(where + " is damaged: at " + std::to_string(size) + " bytes it is too short for an ELF header");
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    throw HostError(where + " is not an ELF shared object");
  if (header.e_ident[EI_CLASS] != kClass)
    throw HostError(where + " is built for another word size than this host");
  // The table is read below as an array of ProgramHeader, so the entry size in the file must
  // match.
  if (header.e_phentsize != sizeof(ProgramHeader))
    throw HostError(where + " is damaged: its program headers have an unknown size");

  // Subtracts instead of adding, because offset + length could wrap around. With size 100, offset
  // 90 and length 20, 20 > 100 - 90, so the range is beyond the end.
  auto beyond = [&](uint64_t offset, uint64_t length) { return offset > size || length > size - offset; };
  const uint64_t tableBytes = uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (beyond(header.e_phoff, tableBytes))
    throw HostError(where + " is damaged: its program headers end past the end of the file (" + std::to_string(size) +
                    " bytes); the file is cut short");
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!segments.empty() && !ReadAt(fd, segments.data(), tableBytes, header.e_phoff))
    throw HostError(where + " cannot be read");
  for (size_t i = 0; i < segments.size(); ++i)
  {
    const ProgramHeader& segment = segments[i];
    if (segment.p_type != PT_LOAD)
      continue;
    // p_filesz and not p_memsz: the rest of a segment in memory, such as .bss, is filled with
    // zeros and has no bytes in the file.
    if (beyond(segment.p_offset, segment.p_filesz))
      throw HostError(where + " is damaged: its loadable segment " + std::to_string(i) + " ends at byte " +
                      std::to_string(uint64_t{segment.p_offset} + segment.p_filesz) + ", past the end of the file (" +
                      std::to_string(size) + " bytes); the file is cut short");
  }
  // The loader does not need the section headers, but they often stand at the end of the file and
  // so reveal a cut that spares the segments. A file without them passes.
  if (header.e_shnum != 0 && beyond(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize))
    throw HostError(where + " is damaged: its section headers end past the end of the file (" + std::to_string(size) +
                    " bytes); the file is cut short");
}

} // namespace vhost
