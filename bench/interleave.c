/* Runs programs side by side: in each round every program runs once, in a
   new random order, so that a change in the machine's load touches all of
   them alike. Each run has standard input from /dev/null and standard
   output to /dev/null, and the environment this program was given.

   Usage: interleave ROUNDS PROGRAM...
   Prints one line a round: the wall time of each program's run in
   nanoseconds, then its peak resident memory in KiB, in the order of the
   arguments, separated by tabs. The first rounds, which warm the caches,
   are run and not printed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { warmup_rounds = 20 };

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* One run of `program`: its wall time from spawn to reaped, and its peak
   resident memory. Any failure, or an exit other than 0, ends the bench. */
static void run(const char *program, long long *ns, long *kib) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char *argv[] = {(char *)program, NULL};
  const long long start = now_ns();
  pid_t pid;
  const int error = posix_spawn(&pid, program, &files, NULL, argv, environ);
  if (error != 0) {
    fprintf(stderr, "interleave: %s: %s\n", program, strerror(error));
    exit(1);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("interleave: wait4");
    exit(1);
  }
  *ns = now_ns() - start;
  *kib = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&files);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "interleave: %s did not exit with 0 (status %d)\n", program, status);
    exit(1);
  }
}

int main(int argc, char **argv) {
  if (argc < 3 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: interleave ROUNDS PROGRAM...\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const int count = argc - 2;
  char **programs = argv + 2;
  int *order = malloc(sizeof *order * (size_t)count);
  long long *ns = malloc(sizeof *ns * (size_t)count);
  long *kib = malloc(sizeof *kib * (size_t)count);
  if (order == NULL || ns == NULL || kib == NULL) return 1;
  srandom((unsigned)now_ns() ^ (unsigned)getpid());

  for (int round = -warmup_rounds; round < rounds; ++round) {
    for (int i = 0; i < count; ++i) order[i] = i;
    for (int i = count - 1; i > 0; --i) { /* Fisher-Yates */
      const int j = (int)(random() % (i + 1));
      const int t = order[i];
      order[i] = order[j];
      order[j] = t;
    }
    for (int i = 0; i < count; ++i) run(programs[order[i]], &ns[order[i]], &kib[order[i]]);
    if (round < 0) continue;
    for (int i = 0; i < count; ++i) printf("%lld\t", ns[i]);
    for (int i = 0; i < count; ++i) printf(i + 1 < count ? "%ld\t" : "%ld\n", kib[i]);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
