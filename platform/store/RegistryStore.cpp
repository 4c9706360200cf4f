// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/RegistryStore.h"

#include "platform/store/RegImportRules.h"
#include "platform/store/RegText.h"
#include "platform/store/SqliteRegistryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

namespace {

// One line on stderr: the user's only sign that the settings were not as expected.
void Complain(QString message)
{
    // Reasons can span several lines; joining them keeps each complaint on one line.
    message.replace(QLatin1Char('\n'), QLatin1String("; "));
    std::fprintf(stderr, "tavrel: %s\n", message.toLocal8Bit().constData());
}

// Moves a damaged store (and the write-ahead log and index beside it, which must never be
// replayed into the fresh store) to "<file>.damaged-<UTC time>", adding "-2", "-3", ... when
// that name is taken. QFile::rename never replaces an existing file, so nothing is lost.
bool MoveAside(const QString& filePath, QString* movedTo)
{
    // The stamp has no colons and counts whole seconds, so two moves within one second get the
    // same base name and are told apart by the attempt number.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    const QString base = filePath + QStringLiteral(".damaged-") + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString target =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // The log's name is checked as well: a leftover "-wal" under this name would block the
        // rename of the log below, or be taken for this copy's own.
        if (QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-wal")))
            continue;
        // When the target exists after a failed rename, the name was taken and the next one is
        // tried. Any other cause would fail for each name, so the search stops.
        if (!QFile::rename(filePath, target)) {
            if (QFileInfo::exists(target))
                continue;  // taken by another process in the meantime
            return false;
        }
        // The main file goes first, so a failed move leaves all of them in place. SQLite finds
        // these files by adding the suffix to the database name, so they take the new name with
        // the same endings. Either may be absent.
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString side = filePath + QLatin1String(suffix);
            if (QFileInfo::exists(side))
                QFile::rename(side, target + QLatin1String(suffix));
        }
        *movedTo = target;
        return true;
    }
    // Reached when all 999 names are taken.
    return false;
}

}  // namespace

RegValue RegValue::Dword(uint32_t v)
{
    // The members of the other types keep their defaults. The comparison operator looks at every
    // member, so leftovers there would make equal values differ.
    RegValue value;
    value.type = RegType::REG_DWORD;
    value.dword = v;
    return value;
}

RegValue RegValue::String(const QString& s, RegType type)
{
    RegValue value;
    // Any type but REG_EXPAND_SZ becomes REG_SZ, so a text cannot end up labelled as binary data
    // or a dword.
    value.type = type == RegType::REG_EXPAND_SZ ? RegType::REG_EXPAND_SZ : RegType::REG_SZ;
    value.text = s;
    return value;
}

RegValue RegValue::Binary(const QByteArray& b)
{
    RegValue value;
    value.type = RegType::REG_BINARY;
    value.bytes = b;
    return value;
}

// Gives the program a working store when the file is out of reach. Its writes succeed in memory,
// so the reason is recorded as lasting: NoteWriteSaved does not clear it, and WriteProblem goes on
// reporting that nothing reaches the disk. The result is null if even the memory store cannot be
// opened.
std::unique_ptr<CRegistryStore> CRegistryStore::InMemoryAfterFailure(const QString& filePath,
                                                                     const QString& why)
{
    Complain(QStringLiteral("settings store %1 cannot be used (%2); the defaults apply and "
                            "nothing is saved in this run")
                 .arg(filePath, why));
    std::unique_ptr<CRegistryStore> store = OpenInMemory();
    if (store)
        store->SetLastingWriteProblem(QStringLiteral("%1: %2").arg(filePath, why));
    return store;
}

std::unique_ptr<CRegistryStore> CRegistryStore::Open(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        return InMemoryAfterFailure(filePath, QStringLiteral("its folder cannot be created"));

    std::unique_ptr<CSqliteRegistryStore> store;
    QString error;
    // The outcome decides what happens to the file. Only NOT_A_STORE leads to moving it aside;
    // FAILED leaves it where it is, since a full disk or a missing permission says nothing about
    // its content.
    switch (CSqliteRegistryStore::OpenFile(filePath, store, &error)) {
    case CSqliteRegistryStore::OpenResult::OK:
        return store;
    case CSqliteRegistryStore::OpenResult::FAILED: {
        // A file that cannot be written (a full disk, a read-only folder) still holds the
        // user's settings: they apply, can be exported, and writes land once it can be
        // written again.
        QString readError;
        // Without a file there is nothing to read, and the second attempt is skipped.
        if (QFileInfo::exists(filePath) &&
            CSqliteRegistryStore::OpenFile(filePath, store, &readError,
                                           CSqliteRegistryStore::Access::READ_ONLY) ==
                CSqliteRegistryStore::OpenResult::OK) {
            Complain(QStringLiteral("settings store %1 cannot be written (%2); the stored "
                                    "settings apply, but changes are not saved until it can be")
                         .arg(filePath, error));
            // Records the error of the first, writable attempt, as that is why changes are not
            // saved; readError is dropped.
            store->SetLastingWriteProblem(QStringLiteral("%1: %2").arg(filePath, error));
            return store;
        }
        return InMemoryAfterFailure(filePath, error);
    }
    case CSqliteRegistryStore::OpenResult::NOT_A_STORE:
        break;
    }

    QString movedTo;
    // If the move fails, the damaged file stays at its path and must not be opened as a new store,
    // so this run works in memory.
    if (!MoveAside(filePath, &movedTo))
        return InMemoryAfterFailure(filePath,
                                    QStringLiteral("%1, and it cannot be moved aside").arg(error));
    Complain(QStringLiteral("settings store %1 is damaged (%2); it was moved to %3 and a new "
                            "store was made")
                 .arg(filePath, error, movedTo));
    std::unique_ptr<CRegistryStore> fresh;
    // The path is free now, so the same call that reported the damage creates an empty store.
    if (CSqliteRegistryStore::OpenFile(filePath, store, &error) ==
        CSqliteRegistryStore::OpenResult::OK)
        fresh = std::move(store);
    else
        fresh = InMemoryAfterFailure(filePath, error);
    // Set for the memory fallback as well: the damaged file has been moved in either case, and the
    // user needs to learn where.
    if (fresh)
        fresh->m_damagedCopyPath = movedTo;
    return fresh;
}

std::unique_ptr<CRegistryStore> CRegistryStore::OpenInMemory()
{
    std::unique_ptr<CSqliteRegistryStore> store;
    QString error;
    // ":memory:" is SQLite's name for a private database without a file. The result is not
    // examined; a store left null tells the caller of the failure.
    CSqliteRegistryStore::OpenFile(QStringLiteral(":memory:"), store, &error);
    // The fallback of Open goes through here too, so both kinds of memory store carry the mark.
    if (store)
        store->m_inMemory = true;
    return store;
}

QStringList CRegistryStore::SubkeyNames(const QString& key) const
{
    // The closing backslash keeps "A\BC" from counting as a subkey of "A\B".
    const QString prefix = key + QLatin1Char('\\');
    QStringList names;
    QSet<QString> seen;  // lower case: keys are compared without letter case
    for (const QString& one : Keys()) {
        if (!one.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Cuts the remainder at its first backslash. For key "A", the stored keys "A\B\C" and
        // "A\b" both lead to the same subkey, returned once as "B" if that key comes first; "A\B"
        // itself need not hold a value.
        const QString name = one.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        if (!name.isEmpty() && !seen.contains(name.toLower())) {
            seen.insert(name.toLower());
            names << name;
        }
    }
    return names;
}

QString CRegistryStore::WriteProblem() const
{
    std::lock_guard lock(m_problemMutex);
    // A failure of the latest write is more specific than the lasting reason and hides it until a
    // write succeeds.
    return m_writeProblem.isEmpty() ? m_lastingWriteProblem : m_writeProblem;
}

void CRegistryStore::SetWriteFailureHandler(std::function<void(const QString&)> handler)
{
    std::lock_guard lock(m_problemMutex);
    m_writeFailureHandler = std::move(handler);
}

// The handler is copied under the lock and called after its release. It may therefore call
// WriteProblem, which takes the same non-recursive mutex and would otherwise deadlock. The price
// is that a handler being replaced at that moment can still get one last call.
void CRegistryStore::NoteWriteFailed(const QString& reason)
{
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(m_problemMutex);
        // The reason must not be empty: an empty text means "saved" to WriteProblem,
        // NoteWriteSaved and the handler alike.
        m_writeProblem = reason;
        handler = m_writeFailureHandler;
    }
    if (handler)
        handler(reason);
}

void CRegistryStore::NoteWriteSaved()
{
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(m_problemMutex);
        // Ordinary successful writes end here, so the handler hears only of the change from
        // failing to saved, once for each run of failures.
        if (m_writeProblem.isEmpty())
            return;
        m_writeProblem.clear();
        handler = m_writeFailureHandler;
    }
    if (handler)
        handler(QString());
}

// Does not call the handler; whoever opens the store learns of the reason through WriteProblem.
void CRegistryStore::SetLastingWriteProblem(const QString& reason)
{
    std::lock_guard lock(m_problemMutex);
    m_lastingWriteProblem = reason;
}

QString CRegistryStore::DefaultPath()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    // Only names the file; Open creates the folder.
    return config + QStringLiteral("/tavrel/registry.db");
}

std::optional<uint32_t> CRegistryStore::ReadDword(const QString& key, const QString& name) const
{
    const std::optional<RegValue> value = Read(key, name);
    // No conversion between types is tried: a number stored as text gives nullopt, the same as an
    // absent value.
    if (!value || value->type != RegType::REG_DWORD)
        return std::nullopt;
    return value->dword;
}

std::optional<QString> CRegistryStore::ReadString(const QString& key, const QString& name) const
{
    const std::optional<RegValue> value = Read(key, name);
    if (!value || value->type != RegType::REG_SZ)
        return std::nullopt;
    return value->text;
}

std::optional<QByteArray> CRegistryStore::ReadBinary(const QString& key, const QString& name) const
{
    const std::optional<RegValue> value = Read(key, name);
    if (!value || value->type != RegType::REG_BINARY)
        return std::nullopt;
    return value->bytes;
}

bool CRegistryStore::WriteDword(const QString& key, const QString& name, uint32_t value)
{
    return Write(key, name, RegValue::Dword(value));
}

bool CRegistryStore::WriteString(const QString& key, const QString& name, const QString& value)
{
    // Uses the default type, so the value is written as REG_SZ even where an expandable string
    // stood before.
    return Write(key, name, RegValue::String(value));
}

bool CRegistryStore::WriteBinary(const QString& key, const QString& name, const QByteArray& value)
{
    return Write(key, name, RegValue::Binary(value));
}

// Works through the virtual calls alone, removing values one by one; as Keys lists only keys that
// hold values, a key without any is gone. A key that matches nothing counts as success.
bool CRegistryStore::DeleteKey(const QString& key)
{
    const QString folded = key.toCaseFolded();
    // Deleting "A\B" must reach "a\b\c" but not "A\BC", hence the backslash and the folded
    // comparison.
    const QString below = folded + QLatin1Char('\\');
    bool ok = true;
    for (const QString& candidate : Keys()) {
        const QString other = candidate.toCaseFolded();
        if (other != folded && !other.startsWith(below))
            continue;
        // DeleteValue stands before ok in the expression so that it still runs after an earlier
        // failure; the other way round, the first failure would skip all remaining values.
        for (const QString& name : ValueNames(candidate))
            ok = DeleteValue(candidate, name) && ok;
    }
    return ok;
}

bool CRegistryStore::Apply(const std::vector<RegChange>& changes, QString* error)
{
    // The order carries meaning: deleting a key and then writing values under it leaves just the
    // new ones, while the reverse would remove them.
    for (const RegChange& change : changes) {
        // Starting from false makes a kind outside the three cases count as a failure.
        bool ok = false;
        switch (change.kind) {
        case RegChange::WRITE_VALUE:
            ok = Write(change.key, change.name, change.value);
            break;
        case RegChange::DELETE_VALUE:
            ok = DeleteValue(change.key, change.name);
            break;
        case RegChange::DELETE_KEY:
            ok = DeleteKey(change.key);
            break;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("the change of %1\\%2 was not written")
                             .arg(change.key, change.name);
            return false;
        }
    }
    return true;
}

QString CRegistryStore::ExportReg() const
{
    return CRegText::Format(*this);
}

// Runs in three steps: parse the whole text, check it against the rules, then apply. The store is
// first touched by Apply, so a refusal in either earlier step leaves it as it was, with the reason
// in error.
bool CRegistryStore::ImportReg(const QString& text, QString* error, const CRegImportRules* rules,
                               QStringList* warnings)
{
    const std::optional<std::vector<RegChange>> changes = CRegText::Parse(text, error);
    if (!changes)
        return false;
    // Without rules the parsed changes go straight to Apply and warnings is left untouched.
    if (rules && !rules->Check(*changes, error, warnings))
        return false;
    // A separate string lets the message say that writing failed, as opposed to a fault in the
    // text.
    QString applyError;
    if (!Apply(*changes, &applyError)) {
        if (error)
            *error = QStringLiteral("the settings could not be written: %1").arg(applyError);
        return false;
    }
    return true;
}
