/* Runs a command on a pseudo-terminal of a given width, as a user's terminal runs it, reading
   and dropping what it writes, and exits as it does. Usage: in_pty COLUMNS COMMAND... */
#include <errno.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    struct winsize size = {24, (unsigned short)atoi(argv[1]), 0, 0};
    int terminal = -1;
    const pid_t child = forkpty(&terminal, NULL, NULL, &size);
    if (child < 0) {
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break; /* EIO: the command has ended and closed the terminal */
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
