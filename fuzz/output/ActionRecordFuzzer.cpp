// SPDX-License-Identifier: GPL-3.0-or-later
// Stores arbitrary values, of any type, under an action record's key and loads the record,
// with and without first-use values for what is missing. The record as the program loads it
// saves and loads again to the same fields: nothing it took from the store is read
// differently.
#include "output/ActionDefaults.h"
#include "output/ActionRecord.h"
#include "platform/store/RegistryStore.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const char* const NAMES[] = {
    "ALERT_TIME",        "PLAY_MODE",         "REPEAT_COUNT",    "PLAY_VOLUME",
    "SOUND_TYPE",        "SOUND_FILE_PATH",   "BACK_COLOR",      "FONT_COLOR",
    "LED_BLINK_ACTION",  "LED_BLINK_PATTERN", "LED_BLINK_COUNT", "VIBRATION_ACTION",
    "VIBRATION_PATTERN", "VIBRATION_COUNT",
};

// A store of the store's rules (keys and names compared without case, typed values) in a
// hash: the record's reading is what is fuzzed here, and SQLite's own work would be most of
// each run. The SQLite store is fuzzed through the .reg import.
class CHashStore final : public CRegistryStore
{
public:
    std::optional<RegValue> Read(const QString& key, const QString& name) const override
    {
        const auto found = m_values.constFind(Id(key, name));
        if (found == m_values.constEnd())
            return std::nullopt;
        return found->value;
    }
    bool Write(const QString& key, const QString& name, const RegValue& value) override
    {
        m_values.insert(Id(key, name), {key, name, value});
        return true;
    }
    bool DeleteValue(const QString& key, const QString& name) override
    {
        m_values.remove(Id(key, name));
        return true;
    }
    bool KeyExists(const QString& key) const override
    {
        const QString folded = key.toCaseFolded();
        for (const Entry& entry : m_values) {
            if (entry.key.toCaseFolded() == folded)
                return true;
        }
        return false;
    }
    QStringList ValueNames(const QString& key) const override
    {
        QStringList names;
        const QString folded = key.toCaseFolded();
        for (const Entry& entry : m_values) {
            if (entry.key.toCaseFolded() == folded)
                names << entry.name;
        }
        return names;
    }
    QStringList Keys() const override
    {
        QStringList keys;
        for (const Entry& entry : m_values) {
            if (!keys.contains(entry.key, Qt::CaseInsensitive))
                keys << entry.key;
        }
        return keys;
    }
    void Clear() { m_values.clear(); }

private:
    struct Entry
    {
        QString key;
        QString name;
        RegValue value;
    };
    static QString Id(const QString& key, const QString& name)
    {
        return key.toCaseFolded() + QChar(0) + name.toCaseFolded();
    }
    QHash<QString, Entry> m_values;
};

bool SameFields(const CActionRecord& a, const CActionRecord& b)
{
    return a.m_alertTime == b.m_alertTime && a.m_playMode == b.m_playMode &&
           a.m_soundType == b.m_soundType && a.m_repeatCount == b.m_repeatCount &&
           a.m_playVolume == b.m_playVolume && a.m_soundFilePath == b.m_soundFilePath &&
           a.m_backColor == b.m_backColor && a.m_fontColor == b.m_fontColor &&
           a.m_ledAction == b.m_ledAction && a.m_ledPattern == b.m_ledPattern &&
           a.m_ledCount == b.m_ledCount && a.m_vibrationAction == b.m_vibrationAction &&
           a.m_vibrationPattern == b.m_vibrationPattern && a.m_vibrationCount == b.m_vibrationCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CHashStore* store = new CHashStore;
    static const QString key = EndActionKeyPath();
    store->Clear();

    // Each value: a byte naming it (and whether it is written at all), a byte for its type,
    // then four bytes of number, or a length (in fours) and that many bytes of text or data.
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    // Each name twice at most is all a record can hold; more would only repeat the work.
    for (size_t written = 0; written < 2 * std::size(NAMES) && end - at >= 2; ++written) {
        const QString name = QLatin1String(NAMES[at[0] % std::size(NAMES)]);
        const uint8_t type = at[1];
        at += 2;
        RegValue value;
        if (type % 4 == 0) {
            uint32_t number = 0;
            const size_t n = std::min<size_t>(4, size_t(end - at));
            std::memcpy(&number, at, n);
            at += n;
            value = RegValue::Dword(number);
        } else {
            const size_t length = at < end ? std::min<size_t>(at[0] * 4u, size_t(end - at - 1)) : 0;
            const QByteArray bytes(reinterpret_cast<const char*>(at + (at < end)),
                                   qsizetype(length));
            at += length + (at < end);
            if (type % 4 == 1)
                value = RegValue::String(QString::fromUtf8(bytes));
            else if (type % 4 == 2)
                value = RegValue::String(QString::fromUtf8(bytes), RegType::REG_EXPAND_SZ);
            else
                value = RegValue::Binary(bytes);
        }
        store->Write(key, name, value);
    }

    CActionRecord plain;
    if (plain.LoadAction(*store, key) != 0)
        return 0;  // nothing was stored
    CActionRecord withDefaults;
    SetEndActionDefaults(*store, withDefaults, ActionDeviceFacts{size % 4 == 0 ? 0 : 2, 0, 1});
    // A path that was read is the same whatever stands in for a missing one.
    if (plain.m_soundFilePath.size() >= CActionRecord::MAX_PATH_CHARS ||
        (!plain.m_soundFilePath.isEmpty() && withDefaults.m_soundFilePath != plain.m_soundFilePath))
        std::abort();
    // The record as the program loads it saves and loads again to the same fields.
    store->Clear();
    if (withDefaults.SaveAction(*store, key) != 0)
        std::abort();
    CActionRecord again;
    if (again.LoadAction(*store, key) != 0 || !SameFields(again, withDefaults))
        std::abort();
    return 0;
}
