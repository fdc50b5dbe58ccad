// A stand-in disk for a program a test starts, loaded before the program's
// own libraries (LD_PRELOAD). It acts only when its variables are set:
//   CADMOSTEL_DISK_ROOM=<folder>:<bytes>  the files under folder share that
//     much room: the write that goes past it is taken in part (a short count,
//     no error), the next fails with ENOSPC, as on a nearly full disk;
//   CADMOSTEL_DISK_KILL=<name>  the program is killed (SIGKILL) at its first
//     write to a file of that name, as a power cut or a kill would end it.
// write() is what the program's file devices and lock files use; fwrite()
// is what the spreadsheet library's zip writer uses.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static pthread_mutex_t usedLock = PTHREAD_MUTEX_INITIALIZER;
static long long used = 0;

static int pathOf(int fd, char *path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n < 0)
        return 0;
    path[n] = '\0';
    return 1;
}

static void killAtName(int fd)
{
    const char *name = getenv("CADMOSTEL_DISK_KILL");
    char path[4096];
    if (!name || !*name || !pathOf(fd, path, sizeof path))
        return;
    const char *slash = strrchr(path, '/');
    if (slash && strcmp(slash + 1, name) == 0)
        kill(getpid(), SIGKILL);
}

// How much of len bytes the disk takes for fd's file.
static size_t room(int fd, size_t len)
{
    const char *spec = getenv("CADMOSTEL_DISK_ROOM");
    const char *colon = spec ? strrchr(spec, ':') : NULL;
    char path[4096];
    if (!colon || !pathOf(fd, path, sizeof path))
        return len;
    const size_t folder = (size_t)(colon - spec);
    if (strncmp(path, spec, folder) != 0 || path[folder] != '/')
        return len;
    const long long budget = atoll(colon + 1);
    pthread_mutex_lock(&usedLock);
    const long long left = budget > used ? budget - used : 0;
    const size_t take = len < (unsigned long long)left ? len : (size_t)left;
    used += (long long)take;
    pthread_mutex_unlock(&usedLock);
    return take;
}

ssize_t write(int fd, const void *data, size_t len)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    killAtName(fd);
    const size_t take = room(fd, len);
    if (take == 0 && len > 0) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, take);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    static size_t (*real)(const void *, size_t, size_t, FILE *);
    if (!real)
        real = (size_t(*)(const void *, size_t, size_t, FILE *))dlsym(RTLD_NEXT, "fwrite");
    if (size == 0 || count == 0)
        return real(data, size, count, stream);
    const int fd = fileno(stream);
    if (fd < 0)
        return real(data, size, count, stream);
    killAtName(fd);
    const size_t items = room(fd, size * count) / size;
    const size_t done = items > 0 ? real(data, size, items, stream) : 0;
    if (items < count)
        errno = ENOSPC;
    return done;
}
