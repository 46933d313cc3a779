/* Calls libvelmora3 through its public header from plain C, loaded with dlopen. */
#include "libraryc.h"

#include "velmora3.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Adds to a local int named fails, which every function using it must declare. It prints the
   failed condition and goes on rather than stopping the function. */
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                                   \
            ++fails;                                                                                                   \
        }                                                                                                              \
    } while (0)

/* What the fake register's information reply turns into. */
static const char kInfoReply[] =
    "{\"data\":{\"serial\":\"0001234567\",\"version\":\"3.64.120 wifi\"},\"extended\":0,\"response\":0}";

/* Never passed to dlclose, so the library stays mapped after libraryc_unload. */
static void* library;
/* Each pointer's type is taken from the header's declaration, so a changed signature there changes
   the cast here too. */
static __typeof__(&velmora3_open) p_open;
static __typeof__(&velmora3_close) p_close;
static __typeof__(&velmora3_version) p_version;
static __typeof__(&velmora3_get_info) p_get_info;
static __typeof__(&velmora3_get_fd) p_get_fd;
static __typeof__(&velmora3_read_goods) p_read_goods;

/* Returns 0 once open, close, version and get_info resolve. get_fd and read_goods may be absent;
   the tests that use them first check for null. */
int libraryc_load(const char* path)
{
    /* RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
       in mid-test. */
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return -1;
    }
    p_open = (__typeof__(p_open))dlsym(library, "velmora3_open");
    p_close = (__typeof__(p_close))dlsym(library, "velmora3_close");
    p_version = (__typeof__(p_version))dlsym(library, "velmora3_version");
    p_get_info = (__typeof__(p_get_info))dlsym(library, "velmora3_get_info");
    p_get_fd = (__typeof__(p_get_fd))dlsym(library, "velmora3_get_fd");
    p_read_goods = (__typeof__(p_read_goods))dlsym(library, "velmora3_read_goods");
    return p_open && p_close && p_version && p_get_info ? 0 : -1;
}

/* Only forgets the entry points; calling a test after this dereferences null pointers. */
void libraryc_unload(void)
{
    /* The library stays mapped, as in a point-of-sale program: its tag tables are built
     * once and live as long as the process. */
    p_open = NULL;
    p_close = NULL;
    p_version = NULL;
    p_get_info = NULL;
    p_get_fd = NULL;
    p_read_goods = NULL;
}

/* e.g. 30 ms gives 0 seconds and 30000000 nanoseconds. */
static void sleepMs(int ms)
{
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    nanosleep(&ts, NULL);
}

/* Checks the version, handle numbering, and the states of a handle before and after it is closed. */
int libraryc_open_close(const LibraryCHooks* hooks)
{
    int fails = 0;
    int major = 0, minor = 0, build = 0, revision = 0;
    p_version(&major, &minor, &build, &revision);
    CHECK(major == 3 && minor == 9 && build == 58 && revision == 365);

    /* The caller's hook tells its fake register how to answer the next requests. */
    hooks->script(hooks->context, "info");
    const char* reply = NULL;
    /* Handles start at 1 in a fresh process; a failed open uses none up. */
    const int first = p_open(hooks->address, 2000, &reply);
    CHECK(first == 1);
    CHECK(reply != NULL && strcmp(reply, kInfoReply) == 0);
    const char* untouched = "untouched";
    reply = untouched;
    /* A refused connection returns VELMORA3_E_CONNECT and leaves the reply pointer unchanged. */
    CHECK(p_open(hooks->closedAddress, 2000, &reply) == VELMORA3_E_CONNECT);
    CHECK(reply == untouched);
    /* Getting 2 here shows the failed open between the two did not use up a handle number. */
    const int second = p_open(hooks->address, 2000, &reply);
    CHECK(second == 2);

    reply = NULL;
    CHECK(p_get_info(first, 2000, &reply) == VELMORA3_OK);
    CHECK(reply != NULL && strcmp(reply, kInfoReply) == 0);

    CHECK(p_close(first) == VELMORA3_OK);
    /* A second close of the same handle is refused, not repeated. */
    CHECK(p_close(first) == VELMORA3_E_HANDLE);
    reply = untouched;
    CHECK(p_get_info(first, 2000, &reply) == VELMORA3_E_HANDLE);
    CHECK(reply == untouched);
    /* The other handle is not disturbed by the close. */
    CHECK(p_get_info(second, 2000, &reply) == VELMORA3_OK);
    CHECK(p_close(second) == VELMORA3_OK);
    return fails;
}

/* Checks the error codes of bad addresses, unknown handles and broken replies, and that the handle
   still works afterwards. */
int libraryc_errors(const LibraryCHooks* hooks)
{
    int fails = 0;
    const char* untouched = "untouched";
    const char* reply = untouched;
    /* Rejected as addresses: a port above 65535, a space in the host, an unclosed bracket and a
       port with a trailing letter. */
    static const char* const badAddresses[] = {"127.0.0.1:99999", "bad host:8080", "[::1", "127.0.0.1:80a"};
    for (size_t i = 0; i < sizeof(badAddresses) / sizeof(badAddresses[0]); ++i) {
        CHECK(p_open(badAddresses[i], 2000, &reply) == VELMORA3_E_ADDRESS);
        CHECK(reply == untouched);
    }

    CHECK(p_get_info(987654, 100, &reply) == VELMORA3_E_HANDLE);
    CHECK(reply == untouched);
    CHECK(p_close(987654) == VELMORA3_E_HANDLE);
    CHECK(p_open(hooks->closedAddress, 2000, &reply) == VELMORA3_E_CONNECT);
    CHECK(reply == untouched);

    hooks->script(hooks->context, "info");
    const int handle = p_open(hooks->address, 2000, &reply);
    CHECK(handle > 0);

    /* Each fake scenario maps to the code get_info must return; a bad magic and a short length
       both report VELMORA3_E_MAGIC. */
    static const struct {
        const char* scenario;
        int code;
    } cases[] = {
        {"silent", VELMORA3_E_TIMEOUT},
        {"badcrc", VELMORA3_E_CRC},
        {"badmagic", VELMORA3_E_MAGIC},
        {"shortlength", VELMORA3_E_MAGIC},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        hooks->script(hooks->context, cases[i].scenario);
        reply = untouched;
        /* The short timeout keeps the silent case brief. */
        const int result = p_get_info(handle, 300, &reply);
        if (result != cases[i].code)
            fprintf(stderr, "%s: got %d\n", cases[i].scenario, result);
        CHECK(result == cases[i].code);
        /* The information reply is handed out on success only. */
        CHECK(reply == NULL);
    }

    /* The handle survives failed exchanges. */
    CHECK(p_get_info(handle, 2000, &reply) == VELMORA3_OK);
    CHECK(reply != NULL && strcmp(reply, kInfoReply) == 0);

    if (p_get_fd) {
        reply = untouched;
        /* A null request gives VELMORA3_E_NULL and sets the reply to null, unlike the address and
           handle errors above, which leave it untouched. */
        CHECK(p_get_fd(handle, 2000, NULL, &reply) == VELMORA3_E_NULL);
        CHECK(reply == NULL);
    }
    CHECK(p_close(handle) == VELMORA3_OK);
    return fails;
}

/* Takes forty replies on one handle, keeping every pointer, and reads them all only after the last
   call. */
int libraryc_kept_replies(const LibraryCHooks* hooks)
{
    enum { Count = 40 };
    int fails = 0;
    const char* replies[Count];
    const char* opened = NULL;
    hooks->script(hooks->context, "info");
    const int handle = p_open(hooks->address, 2000, &opened);
    CHECK(handle > 0);
    for (int i = 0; i < Count; ++i) {
        replies[i] = NULL;
        CHECK(p_get_info(handle, 2000, &replies[i]) == VELMORA3_OK);
    }
    /* Every text handed out stays readable, and distinct, until the handle is closed. */
    CHECK(opened != NULL && strcmp(opened, kInfoReply) == 0);
    for (int i = 0; i < Count; ++i) {
        CHECK(replies[i] != NULL && strcmp(replies[i], kInfoReply) == 0);
        if (i > 0)
            CHECK(replies[i] != replies[i - 1]);
    }
    CHECK(p_close(handle) == VELMORA3_OK);
    return fails;
}

/* fails is written by the worker thread and read by the main thread only after pthread_join. */
typedef struct ThreadJob {
    int handle;
    int rounds;
    int fails;
} ThreadJob;

/* Rounds cycle on i % 3: 0 calls get_info, 1 calls get_fd and 2 calls read_goods. When an optional
   export is absent, its round falls through to get_info. */
static void* callRepeatedly(void* arg)
{
    ThreadJob* job = (ThreadJob*)arg;
    int fails = 0;
    for (int i = 0; i < job->rounds; ++i) {
        const char* reply = NULL;
        if (p_read_goods && i % 3 == 2) {
            /* Goods names come in the device code page: the converters are shared too. */
            CHECK(p_read_goods(job->handle, 5000, "{\"list\":[{\"goods_id\":1}]}", &reply) == VELMORA3_OK);
            /* The reply must hold the goods name as these exact bytes. */
            CHECK(reply != NULL && strstr(reply, "\"name\":\"\xd0\xa5\xd0\xbb\xd0\xb5\xd0\xb1\"") != NULL);
            continue;
        }
        if (p_get_fd && i % 3 == 1) {
            /* A request-taking export beside the others. */
            CHECK(p_get_fd(job->handle, 5000, "{\"fd_doc_id\":1}", &reply) == VELMORA3_OK);
            CHECK(reply != NULL && reply[0] == '{');
            continue;
        }
        const int result = p_get_info(job->handle, 5000, &reply);
        CHECK(result == VELMORA3_OK);
        if (result == VELMORA3_OK)
            CHECK(reply != NULL && strcmp(reply, kInfoReply) == 0);
    }
    job->fails = fails;
    return NULL;
}

/* threads is capped at 16 because the arrays below have fixed size. */
int libraryc_threads(const LibraryCHooks* hooks, int threads, int rounds)
{
    enum { MaxThreads = 16 };
    int fails = 0;
    if (threads > MaxThreads)
        threads = MaxThreads;
    hooks->script(hooks->context, "info");
    pthread_t ids[MaxThreads];
    ThreadJob jobs[MaxThreads];
    int handles[MaxThreads];
    /* One handle per thread, except the last two threads, which share one. */
    for (int i = 0; i < threads; ++i) {
        const char* reply = NULL;
        /* The last thread reuses the previous handle, so two threads make calls on one handle at
           once. With a single thread, i is 0 and it opens its own. */
        handles[i] = (i == threads - 1 && i > 0) ? handles[i - 1] : p_open(hooks->address, 5000, &reply);
        CHECK(handles[i] > 0);
        jobs[i].handle = handles[i];
        jobs[i].rounds = rounds;
        jobs[i].fails = 0;
    }
    for (int i = 0; i < threads; ++i)
        pthread_create(&ids[i], NULL, callRepeatedly, &jobs[i]);
    for (int i = 0; i < threads; ++i) {
        pthread_join(ids[i], NULL);
        fails += jobs[i].fails;
    }
    /* The shared handle is skipped here because the previous thread's entry already closes it. */
    for (int i = 0; i < threads; ++i)
        if (!(i == threads - 1 && i > 0))
            CHECK(p_close(handles[i]) == VELMORA3_OK);
    return fails;
}

/* succeeded counts the calls that ended before the thread first saw VELMORA3_E_HANDLE. */
typedef struct CloseJob {
    int handle;
    int rounds;
    int fails;
    int succeeded;
} CloseJob;

static void* callUntilClosed(void* arg)
{
    CloseJob* job = (CloseJob*)arg;
    int fails = 0;
    for (int i = 0; i < job->rounds; ++i) {
        const char* reply = NULL;
        const int result = p_get_info(job->handle, 5000, &reply);
        /* Reply texts of a handle closed meanwhile are not to be read; only the code. */
        CHECK(result == VELMORA3_OK || result == VELMORA3_E_HANDLE);
        if (result == VELMORA3_E_HANDLE)
            break;
        ++job->succeeded;
    }
    job->fails = fails;
    return NULL;
}

/* The main thread sleeps 30 ms so the worker is already calling when the handle is closed. The
   close must succeed while a call may be in flight, and the worker stops at its first
   VELMORA3_E_HANDLE. */
int libraryc_close_during_calls(const LibraryCHooks* hooks, int rounds)
{
    int fails = 0;
    hooks->script(hooks->context, "info");
    const char* reply = NULL;
    CloseJob job;
    job.handle = p_open(hooks->address, 5000, &reply);
    job.rounds = rounds;
    job.fails = 0;
    job.succeeded = 0;
    CHECK(job.handle > 0);
    pthread_t id;
    pthread_create(&id, NULL, callUntilClosed, &job);
    sleepMs(30);
    CHECK(p_close(job.handle) == VELMORA3_OK);
    pthread_join(id, NULL);
    fails += job.fails;
    /* After the join, the closed handle still reports VELMORA3_E_HANDLE. */
    CHECK(p_get_info(job.handle, 100, &reply) == VELMORA3_E_HANDLE);
    return fails;
}
