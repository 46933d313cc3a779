/* The plain C side of the library's interface test: it loads libvelmora3 with dlopen and
 * calls the exports through the public header, the way point-of-sale software does. The
 * C++ driver supplies a fake register and a way to script its next answers. */
#ifndef LIBRARYC_H
#define LIBRARYC_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LibraryCHooks {
    void* context;
    /* "127.0.0.1:port" of the fake register, and of a loopback port nobody listens on. */
    const char* address;
    const char* closedAddress;
    /* Sets how the fake answers: "info" (from now on, a normal information reply),
     * or once for the next request: "silent", "badcrc", "badmagic", "shortlength". */
    void (*script)(void* context, const char* scenario);
} LibraryCHooks;

/* 0 when the library and all its exports were found; the symbols of the exports not built
 * yet are left null. */
int libraryc_load(const char* path);
void libraryc_unload(void);

/* Each returns the number of failed checks; failures are reported on stderr. */
int libraryc_open_close(const LibraryCHooks* hooks);
int libraryc_errors(const LibraryCHooks* hooks);
int libraryc_kept_replies(const LibraryCHooks* hooks);
int libraryc_threads(const LibraryCHooks* hooks, int threads, int rounds);
int libraryc_close_during_calls(const LibraryCHooks* hooks, int rounds);

#ifdef __cplusplus
}
#endif

#endif
