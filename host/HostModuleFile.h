#pragma once
// A check of a module file before it is loaded. The loader maps a module's
// segments straight from the file, so one cut short (a truncated copy, a
// download that stopped) loads without complaint and then dies of SIGBUS
// when code or data past the end of the file is touched. This reads the ELF
// header and program headers and refuses such a file with a message.

#include <string>

namespace vhost {

// Throws HostError naming `what` (the path the user gave) when the module
// at modulePath is not a complete ELF file of this machine's class: too
// short for its headers, or with a loadable segment, the program header
// table or the section header table beyond the end of the file.
void RequireIntactModule(const std::string& modulePath, const std::string& what);

} // namespace vhost
