// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher: loads the module that answers the command line and hands it over. It links no
// toolkit library itself, so a script's `tavrel --status` pays for the core and the bus only,
// and a start of the program for what the program needs (see entry/ModuleEntry.h).
#include "entry/ModuleEntry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Set for the start again of a command line the windowless module handed back, and taken out
// at once, so that nothing the program starts sees it.
constexpr const char* AS_PROGRAM = "TAVREL_LAUNCH_AS_PROGRAM";

int64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// `--status`, or `--status --json` in either order: what the status module answers.
bool IsPlainStatus(int argc, char** argv)
{
    if (argc == 2)
        return std::strcmp(argv[1], "--status") == 0;
    if (argc != 3)
        return false;
    const bool statusFirst = std::strcmp(argv[1], "--status") == 0;
    return std::strcmp(argv[statusFirst ? 2 : 1], "--json") == 0 &&
           std::strcmp(argv[statusFirst ? 1 : 2], "--status") == 0;
}

// Whether an argument names an option of the actions without a window; of "--name=value" the
// name counts. The windowless module parses the command line in full.
bool NamesWindowlessOption(int argc, char** argv)
{
    static const char* const NAMES[] = {
        "--help",  "-h",     "--version", "-v",       "--export-settings", "--import-settings",
        "--start", "--stop", "--add", "--clear",   "--status", "--follow",          "--mode",
        "--snooze", "--json", "--alarm", "--days", "--label", "--alarms", "--remove-alarm"};
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument.rfind("--", 0) == 0) {
            const size_t equals = argument.find('=');
            if (equals != std::string::npos)
                argument.resize(equals);
        }
        for (const char* name : NAMES) {
            if (argument == name)
                return true;
        }
    }
    return false;
}

// The folder of the program's own file.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string file(path, size_t(length));
    return file.substr(0, file.rfind('/'));
}

// Runs a module's entry; the modules sit beside the program in the build folder and in the
// library folder of the install. A module that is optional and not there gives notAnswered.
int RunModule(const char* name, int argc, char** argv, int64_t launchedMs, int notAnswered = 1)
{
    const std::string folder = ProgramFolder();
    const std::string installed = folder + "/" TAVREL_MODULE_DIR;
    for (const std::string& place : {folder, installed}) {
        const std::string path = place + "/" + name;
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "tavrel: %s\n", ::dlerror());
            return 1;
        }
        const auto entry =
            reinterpret_cast<TavrelModuleEntry>(::dlsym(module, TAVREL_MODULE_ENTRY));
        if (!entry) {
            std::fprintf(stderr, "tavrel: %s has no entry: %s\n", path.c_str(), ::dlerror());
            return 1;
        }
        return entry(argc, argv, launchedMs);
    }
    if (notAnswered != 1)
        return notAnswered;
    std::fprintf(stderr, "tavrel: %s is neither in %s nor in %s\n", name, folder.c_str(),
                 installed.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int64_t launchedMs = MonotonicMs();
    const bool asProgram = std::getenv(AS_PROGRAM) != nullptr;
    ::unsetenv(AS_PROGRAM);
    // A status bar asks for the display text (or its JSON status) every second or so: the
    // status module reads it with libdbus alone, and hands anything else back.
    if (!asProgram && IsPlainStatus(argc, argv)) {
        const int status =
            RunModule("tavrel-status.so", argc, argv, launchedMs, TAVREL_NOT_ANSWERED);
        if (status != TAVREL_NOT_ANSWERED)
            return status;
    }
    if (!asProgram && NamesWindowlessOption(argc, argv)) {
        const int status = RunModule("tavrel-windowless.so", argc, argv, launchedMs);
        if (status != TAVREL_NOT_WINDOWLESS)
            return status;
        // An option the windowless module does not know may be one of the toolkit's: the
        // program takes it, in a process of its own that has not loaded the other module.
        ::setenv(AS_PROGRAM, "1", 1);
        ::execv("/proc/self/exe", argv);
        std::fprintf(stderr, "tavrel: cannot start again as the program: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return RunModule("tavrel-program.so", argc, argv, launchedMs);
}
