// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <optional>

// The twelve built-in sounds in the order the Sound Select dialog knows them, each with the
// string that names it for the user.
namespace BuiltInSounds {

struct Entry
{
    const char* resource;  // the resource name an action record of sound type 2 stores
    unsigned stringId;     // the name shown to the user
};

constexpr int COUNT = 12;
const std::array<Entry, COUNT>& Table();

// The name shown for a resource name (compared exactly); nothing when the name is not in the
// table or its string cannot be loaded.
std::optional<QString> GetBuiltInSoundName(const QString& resource);
// The resource name of the first entry whose shown name equals name exactly; nothing else.
std::optional<QString> GetBuiltInSoundResource(const QString& name);
// The name a list shows for an entry: its string, or the resource name without one.
QString ShownName(const Entry& entry);

}  // namespace BuiltInSounds
