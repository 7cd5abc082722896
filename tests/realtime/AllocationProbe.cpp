/*
 * Replaces the C allocation functions, the global operator new and delete forms and
 * pthread_mutex_lock, so that each call made on a thread while its probe is armed adds to that
 * thread's counts. Every replacement forwards to glibc's __libc_ functions or, for the lock, to
 * the next definition in link order, so only the counting is added. arm clears the counts and
 * starts counting; disarm stops and returns them. Frees and deletes are never counted.
 */
#include "realtime/AllocationProbe.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The framework allocates audio buffers with malloc directly, so the C
// allocation functions are counted as well as operator new (which glibc's
// C++ library builds on malloc).
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Both are thread_local, so allocations on other threads between arm and disarm never show in
    // these counts.
    thread_local bool armed = false;
    thread_local probe::Counts counts;

    inline void count()
    {
        if (armed)
            ++counts.allocations;
    }

    void* allocate (std::size_t size)
    {
        count();

        // A zero-byte request becomes one byte so new still returns a distinct non-null pointer; a
        // null from malloc becomes std::bad_alloc.
        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

namespace probe
{
    void arm()
    {
        counts = {};
        armed = true;
    }

    Counts disarm()
    {
        armed = false;
        return counts;
    }
}

extern "C"
{
    void* malloc (std::size_t size)                  { count(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)   { count(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)        { count(); return __libc_realloc (p, size); }
    void free (void* p)                              { __libc_free (p); }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // Looked up once, on the first lock; RTLD_NEXT skips this definition, so the call reaches
        // the real lock instead of recursing.
        static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (armed)
            ++counts.locks;

        return realLock (mutex);
    }
}

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { count(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { count(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                 { __libc_free (p); }
void operator delete[] (void* p) noexcept                               { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept                    { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { __libc_free (p); }
