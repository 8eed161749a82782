// Preloaded by the terminal tests: poll(2) as on systems where it does not
// support terminals (macOS answers POLLNVAL for a terminal device). Every
// other descriptor is polled as usual.

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

// The C library declares it with reserved names, which a definition may not use.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  int invalid = 0;
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].fd >= 0 && isatty(fds[i].fd) != 0) {
      fds[i].revents = POLLNVAL;
      ++invalid;
    }
  }
  if (invalid > 0) return invalid;
  using Poll = int (*)(pollfd*, nfds_t, int);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's only form
  static const auto kRealPoll = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  return kRealPoll(fds, count, timeout);
}
