#pragma once
// The error a host command ends with: one line for the user, a non-zero exit.

#include <stdexcept>
#include <string>

namespace vhost {

class HostError : public std::runtime_error
{
public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vhost
