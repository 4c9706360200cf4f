// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/store/RegistryStore.h"

#include <memory>
#include <mutex>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// The registry store in one SQLite file (or a private database in memory). Each value is one
// row keyed by the case-folded key path and value name; the key and the name are kept as
// first written, so the store compares like the registry and shows the user's spelling.
// Every write is one statement in its own transaction and the journal is a write-ahead log,
// so a process killed during a write leaves either the old or the new content.
class CSqliteRegistryStore final : public CRegistryStore
{
public:
    enum class OpenResult
    {
        OK,
        NOT_A_STORE,  // the file is not SQLite, is corrupt, or holds another schema
        FAILED,       // the file could not be opened (permissions, locked, newer schema)
    };

    enum class Access
    {
        READ_WRITE,  // created when missing
        READ_ONLY,   // an existing store that cannot be written; nothing is changed on disk
    };

    // Opens or creates the store at filePath (":memory:" for one in memory). On failure
    // store is left empty and error says why, with the system's reason where there is one.
    static OpenResult OpenFile(const QString& filePath,
                               std::unique_ptr<CSqliteRegistryStore>& store, QString* error,
                               Access access = Access::READ_WRITE);

    ~CSqliteRegistryStore() override;
    CSqliteRegistryStore(const CSqliteRegistryStore&) = delete;
    CSqliteRegistryStore& operator=(const CSqliteRegistryStore&) = delete;

    std::optional<RegValue> Read(const QString& key, const QString& name) const override;
    bool Write(const QString& key, const QString& name, const RegValue& value) override;
    bool DeleteValue(const QString& key, const QString& name) override;
    bool KeyExists(const QString& key) const override;
    QStringList ValueNames(const QString& key) const override;
    QStringList Keys() const override;
    bool DeleteKey(const QString& key) override;
    // All changes in one transaction: either every change lands or none does.
    bool Apply(const std::vector<RegChange>& changes, QString* error) override;
    bool IsReadOnly() const override;
    void BeginBatch() override;
    bool EndBatch() override;

private:
    CSqliteRegistryStore(sqlite3* db, QString filePath, Access access);

    static OpenResult CheckAndPrepare(sqlite3* db, Access access, QString* error);
    // A store opened for reading only tries to open its file for writing again; true when
    // writes can be made.
    bool MakeWritableLocked();
    bool WriteLocked(const QString& key, const QString& name, const RegValue& value);
    bool DeleteValueLocked(const QString& key, const QString& name);
    bool DeleteKeyLocked(const QString& key);
    bool ApplyLocked(const RegChange& change);
    // Passes a write's outcome on, telling the base of one that reached the file.
    bool Saved(bool ok);
    bool Exec(const char* sql);
    // The connection's prepared statement of sql, a text that lives as long as the program
    // (a literal); null when it cannot be prepared.
    sqlite3_stmt* Prepared(const char* sql) const;
    void FinalizePrepared();
    // Prints why a write failed and tells the base, which tells the program.
    void ReportFailure(const char* what);
    void ReportFailure(const char* what, const QString& reason);

    sqlite3* m_db;
    mutable std::unordered_map<const char*, sqlite3_stmt*> m_prepared;
    QString m_filePath;
    Access m_access;
    int m_batchDepth = 0;
    // One connection serves every thread of the process; the lock keeps a batch's statements
    // together in its transaction.
    mutable std::recursive_mutex m_mutex;
};
