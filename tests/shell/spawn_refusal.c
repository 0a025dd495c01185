/* Preloaded into the program by a window test: the system refuses to start any process, as it
 * does when the process limit is reached. */
#define _GNU_SOURCE
#include <errno.h>
#include <spawn.h>

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    (void)pid;
    (void)path;
    (void)actions;
    (void)attributes;
    (void)argv;
    (void)envp;
    return EAGAIN;
}
