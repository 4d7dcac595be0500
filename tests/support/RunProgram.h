#pragma once
// Runs a program to completion and captures what it prints. The program is
// started directly (no shell), with standard input from a given text or from
// /dev/null, and with optional extra environment variables.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test {

struct ProgramResult
{
  int status = -1; // exit status, or -1 when the program did not exit normally
  int signal = 0;  // the signal that ended it, or 0
  std::string out; // standard output
  std::string err; // standard error

  bool Exited(int code) const { return signal == 0 && status == code; }
  std::string Both() const { return out + err; }
};

struct ProgramOptions
{
  std::map<std::string, std::string> env; // set (or replace) in the child's environment
  std::vector<std::string> unsetEnv;      // removed from the child's environment
  std::optional<std::string> input;       // standard input; none: /dev/null
};

// argv[0] is the program's path.
inline ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {})
{
  ProgramResult result;
  if (argv.empty())
    return result;

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
  {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = options.env.count(name) != 0;
    for (const auto& u : options.unsetEnv)
      drop = drop || u == name;
    if (!drop)
      envText.push_back(entry);
  }
  for (const auto& [name, value] : options.env)
    envText.push_back(name + "=" + value);

  std::vector<char*> args, envp;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : envText)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0)
    return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input)
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::close(inPipe[0]);
  if (spawnError != 0)
  {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ::close(inPipe[1]);
    result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawnError);
    return result;
  }

  // Feed the input and drain both outputs together, so that neither side can
  // fill a pipe and stall the other.
  size_t written = 0;
  int inFd = inPipe[1];
  if (!options.input || options.input->empty())
  {
    ::close(inFd);
    inFd = -1;
  }
  else
  {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buf[65536];
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  while (open > 0 || fds[2].fd >= 0)
  {
    if (::poll(fds, 3, -1) < 0)
    {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int k = 0; k < 2; ++k)
    {
      if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
      {
        const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
        if (n > 0)
          sinks[k]->append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
        {
          ::close(fds[k].fd);
          fds[k].fd = -1;
          --open;
        }
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)))
    {
      const ssize_t n = ::write(fds[2].fd, options.input->data() + written, options.input->size() - written);
      if (n > 0)
        written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input->size())
      {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  ::sigaction(SIGPIPE, &old, nullptr);

  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR)
  {
  }
  if (WIFEXITED(raw))
    result.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw))
    result.signal = WTERMSIG(raw);
  return result;
}

} // namespace velmora::test
