/* cpu_time FILE PROGRAM [ARGUMENT...]: runs the program once with this process's
   environment, input and output, and appends the processor time it used (user and
   system, in microseconds) as one line to FILE. Ends with the program's exit status.
   A figure for the benchmarks: the CPU a run takes, which the load of the machine's
   other work changes much less than the time on the clock. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: cpu_time FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 2;
  long long microseconds = (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
                           usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  FILE *figures = fopen(argv[1], "a");
  if (figures == NULL) return 2;
  fprintf(figures, "%lld\n", microseconds);
  fclose(figures);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
