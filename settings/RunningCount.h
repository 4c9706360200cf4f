// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/TimerCount.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class CRegistryStore;
class IClock;

// The running count kept in the store, so that a count survives the program being killed,
// crashing or ending with the session or the machine: written whole, as one value, whenever a
// user's act or an end point changes it, and removed when the count stops or ends. A value
// written in one statement is never seen half written, whatever ends the program.
//
// A count is measured on the boot-time clock, so its record carries the boot it was written
// in and the wall clock at that moment: in the same boot it is placed again exactly, in a
// later one by the wall clock.
namespace RunningCount {

inline constexpr int VERSION = 2;

// The clocks at one moment: when a count was written, or now.
struct ClockReading
{
    int64_t utcMs = 0;   // wall clock, in ms since 1970
    int64_t bootMs = 0;  // boot-time clock, in ms
    std::string bootId;  // the boot the boot-time reading belongs to
};
ClockReading ReadClock(const IClock& clock);

// "Software\OLVAN APP\Tavrel\RunningCount", value "STATE".
QString KeyPath();
// Where the running count's own end-point action is kept while it runs (a defined timer's),
// in the values of every action record.
QString OwnEndActionKeyPath();
QString ValueName();

// The text of a snapshot written at savedAt.
QString Format(const CountSnapshot& snapshot, const ClockReading& savedAt);
// The snapshot of a text, when it is whole, of this version (or the first), and can be
// placed at now, with its instants moved onto now's boot-time clock; otherwise nullopt and
// why says what is wrong with it. note, when given, receives what the user should know of a
// count that was placed (a clock behind the moment it was written), else is emptied.
std::optional<CountSnapshot> Parse(const QString& text, const ClockReading& now, QString* why,
                                   QString* note = nullptr);

bool Write(CRegistryStore& store, const CountSnapshot& snapshot, const ClockReading& savedAt);
void Clear(CRegistryStore& store);
// The stored count; nullopt with why empty when none is stored.
std::optional<CountSnapshot> Read(const CRegistryStore& store, const ClockReading& now,
                                  QString* why, QString* note = nullptr);

// The id a notification server gave the resident notice of an alert of this count, kept
// beside it (value "NOTICE") so that a notice left by a program that was killed during the
// alert is withdrawn at the next start; 0 when none is stored.
QString NoticeValueName();
bool WriteNotice(CRegistryStore& store, uint32_t id);
uint32_t ReadNotice(const CRegistryStore& store);
// The wake-up request in force for the count (CWakeUpScheduler::Record), kept beside it so
// that the next run withdraws what a killed one left; empty deletes it.
QString WakeUpValueName();
bool WriteWakeUp(CRegistryStore& store, const QString& record);
QString ReadWakeUp(const CRegistryStore& store);

}  // namespace RunningCount
