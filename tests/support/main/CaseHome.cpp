// SPDX-License-Identifier: GPL-3.0-or-later
// Every test case that ctest runs gets a home of its own below TAVREL_TEST_HOME, emptied
// before the case starts: HOME, its settings, data and runtime folders. ctest runs the
// cases of a suite as processes of their own, side by side (each named by --gtest_filter),
// and a shared home would let one case's settings, locks and sockets reach another.
// This file is compiled into every test executable (tavrel_add_test), so it works before
// main, whichever main the executable has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The case named by --gtest_filter on the command line, or empty for a whole suite.
std::string CaseName()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string flag = "--gtest_filter=";
    for (size_t start = 0; start < line.size();) {
        const size_t end = std::min(line.find('\0', start), line.size());
        const std::string argument = line.substr(start, end - start);
        if (argument.rfind(flag, 0) == 0)
            return argument.substr(flag.size());
        start = end + 1;
    }
    return std::string();
}

// A short folder name for the case: the runtime folder holds sockets, whose paths may not
// be longer than 107 bytes, so the case's full name (kept in the file "case") is no part of
// the path.
std::string FolderName(const std::string& name)
{
    if (name.empty())
        return "all";
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

struct CaseHome
{
    CaseHome()
    {
        const char* root = std::getenv("TAVREL_TEST_HOME");
        if (!root || !*root)
            return;
        namespace fs = std::filesystem;
        const std::string name = CaseName();
        const fs::path home = fs::path(root) / FolderName(name);
        std::error_code error;
        fs::remove_all(home, error);
        fs::create_directories(home / "config", error);
        fs::create_directories(home / "run", error);
        // The runtime folder must be the user's alone, as a session's is.
        fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace, error);
        std::ofstream(home / "case") << name << '\n';
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        // The desktop's trash too, which the file chooser's deletes fill.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    }
};

const CaseHome g_caseHome;

}  // namespace
