// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioLibraries.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// Opens the library by its run-time name and fills every pointer of the table; false when
// the library or any function is missing, told once on stderr.
template <typename Table>
bool Open(const char* soname, Table& table, void (*fill)(void* handle, Table&, bool& ok))
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "tavrel: cannot load %s: %s\n", soname, dlerror());
        return false;
    }
    bool ok = true;
    fill(handle, table, ok);
    if (!ok)
        std::fprintf(stderr, "tavrel: %s lacks functions the program needs\n", soname);
    // The handle is never closed: see the header.
    return ok;
}

template <typename Pointer> void Resolve(void* handle, const char* name, Pointer& pointer, bool& ok)
{
    pointer = reinterpret_cast<Pointer>(dlsym(handle, name));
    if (!pointer)
        ok = false;
}

#define TAVREL_RESOLVE(name) Resolve(handle, #name, table.name, ok);

void FillPulse(void* handle, PulseLibrary& table, bool& ok)
{
    TAVREL_PULSE_FUNCTIONS(TAVREL_RESOLVE)
}

void FillSndfile(void* handle, SndfileLibrary& table, bool& ok)
{
    TAVREL_SNDFILE_FUNCTIONS(TAVREL_RESOLVE)
}

#undef TAVREL_RESOLVE

}  // namespace

const PulseLibrary* PulseLibrary::Get()
{
    static PulseLibrary table;
    static const bool loaded = Open("libpulse.so.0", table, &FillPulse);
    return loaded ? &table : nullptr;
}

const SndfileLibrary* SndfileLibrary::Get()
{
    static SndfileLibrary table;
    static const bool loaded = Open("libsndfile.so.1", table, &FillSndfile);
    return loaded ? &table : nullptr;
}
