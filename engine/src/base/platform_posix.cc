// The POSIX side of platform.h.
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>

#include "base/platform.h"
#include "parlune/nlp.h"

namespace parlune::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  // Arguments are passed through as bytes.
  return std::vector<std::string>(argv, argv + argc);
}

// Nothing to do: POSIX streams do not translate line ends.
void use_byte_standard_streams() {}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void on_stop_request(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);  // no SA_RESTART: a blocking read returns
  // Blocking reads interrupted by these signals return with EINTR instead of restarting.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void without_stop_signals(const std::function<void()>& start_threads) {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, sig);
  // Threads started below inherit this mask, so stop signals go only to the calling thread.
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  struct Restore {
    sigset_t& before;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  } restore{before};
  start_threads();
}

std::string make_private_temporary_folder(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the Xs and creates the folder with owner-only access.
  if (ec || !mkdtemp(pattern.data()))
    throw Error("Could not create a temporary folder in " +
                std::filesystem::temp_directory_path(ec).string() + ".");
  return pattern;
}

}  // namespace parlune::platform
