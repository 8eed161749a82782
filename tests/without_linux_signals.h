// Forced ahead of a source by a portability test: <csignal> as on systems
// with neither real-time signals nor the Linux-only ones (macOS, the BSDs).
#ifndef REVLIST_TESTS_WITHOUT_LINUX_SIGNALS_H_
#define REVLIST_TESTS_WITHOUT_LINUX_SIGNALS_H_

#include <csignal>

#undef SIGRTMIN
#undef SIGRTMAX
#undef SIGPWR
#undef SIGSTKFLT
#undef SIGPOLL

#endif  // REVLIST_TESTS_WITHOUT_LINUX_SIGNALS_H_
