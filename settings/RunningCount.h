#pragma once

#include "count/TimerCount.h"

#include <QString>

#include <cstdint>
#include <optional>

class CRegistryStore;

// The running count kept in the store, so that a count survives the program being killed,
// crashing or ending with the session or the machine: written whole, as one value, whenever a
// user's act or an end point changes it, and removed when the count stops or ends. A value
// written in one statement is never seen half written, whatever ends the program.
namespace RunningCount {

inline constexpr int VERSION = 1;

// "Software\OLVAN APP\Tavrel\RunningCount", value "STATE".
QString KeyPath();
QString ValueName();

// The text of a snapshot written at savedAtUtcSeconds.
QString Format(const CountSnapshot& snapshot, int64_t savedAtUtcSeconds);
// The snapshot of a text, when it is whole, of this version, and can be placed at
// nowUtcSeconds; otherwise nullopt and why says what is wrong with it.
std::optional<CountSnapshot> Parse(const QString& text, int64_t nowUtcSeconds, QString* why);

bool Write(CRegistryStore& store, const CountSnapshot& snapshot, int64_t savedAtUtcSeconds);
void Clear(CRegistryStore& store);
// The stored count; nullopt with why empty when none is stored.
std::optional<CountSnapshot> Read(const CRegistryStore& store, int64_t nowUtcSeconds, QString* why);

}  // namespace RunningCount
