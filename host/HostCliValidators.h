#pragma once
// Command-line validators the subcommands share, beside CLI11's own.

#include <cmath>
#include <string>

#include <CLI/CLI.hpp>

namespace vhost {

// A number that is neither NaN nor infinite (CLI11's ranges let NaN through).
inline CLI::Validator FiniteNumber()
{
  return CLI::Validator(
    [](std::string& text) -> std::string {
      double value = 0.0;
      if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
        return "the value " + text + " is not a finite number";
      return {};
    },
    "FINITE");
}

// A finite number above 0.
inline CLI::Validator PositiveFiniteNumber()
{
  return CLI::Validator(
    [](std::string& text) -> std::string {
      double value = 0.0;
      if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || !(value > 0.0))
        return "the value " + text + " is not a finite number above 0";
      return {};
    },
    "POSITIVE");
}

// A whole number written without a sign: CLI11 reads "-1" into an unsigned
// option as its two's complement.
inline CLI::Validator UnsignedNumber()
{
  return CLI::Validator(
    [](std::string& text) -> std::string {
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "the value " + text + " is not a whole number of 0 or more";
      return {};
    },
    "UINT");
}

} // namespace vhost
