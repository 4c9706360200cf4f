// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

// The per-user typed key/value store that holds everything the program remembers.
// Keys are paths with backslashes ("Software\OLVAN APP\Tavrel\SETTINGS"), compared without
// regard to case; each key holds named values of one of four types. A value of another type
// than the one asked for reads as missing, so callers fall back to their default.
enum class RegType : uint32_t
{
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

struct RegValue
{
    RegType type = RegType::REG_DWORD;
    uint32_t dword = 0;  // REG_DWORD
    QString text;        // REG_SZ, REG_EXPAND_SZ
    QByteArray bytes;    // REG_BINARY

    static RegValue Dword(uint32_t v);
    static RegValue String(const QString& s, RegType type = RegType::REG_SZ);
    static RegValue Binary(const QByteArray& b);
    bool operator==(const RegValue&) const = default;
};

// One change of a batch (an import): a value written or deleted, or a key deleted together
// with every key below it.
struct RegChange
{
    enum Kind
    {
        WRITE_VALUE,
        DELETE_VALUE,
        DELETE_KEY,
    };
    Kind kind = WRITE_VALUE;
    QString key;
    QString name;    // WRITE_VALUE, DELETE_VALUE; empty for the key's default value
    RegValue value;  // WRITE_VALUE
    int line = 0;    // where the change was read from a .reg text, from 1; 0 for none
};

class CRegImportRules;

class CRegistryStore
{
public:
    // Opens (creating when needed) the store file. A file that cannot be opened as a store is
    // renamed aside to "<file>.damaged-<UTC time>" with a line on stderr, and a fresh store is
    // made in its place; nothing stored is ever deleted.
    static std::unique_ptr<CRegistryStore> Open(const QString& filePath);
    // A store of its own in memory (tests, previews).
    static std::unique_ptr<CRegistryStore> OpenInMemory();
    // The default place: $XDG_CONFIG_HOME/tavrel/registry.db (~/.config when unset).
    static QString DefaultPath();

    virtual ~CRegistryStore() = default;

    // Where Open moved a damaged file that it found at its path, so that the user can be
    // told; empty when it found none.
    const QString& DamagedCopyPath() const { return m_damagedCopyPath; }
    // True for a store in memory, which includes the one Open falls back to when its file
    // cannot be used: nothing written to it outlives the process.
    bool IsInMemory() const { return m_inMemory; }
    // True while the file is open for reading only, because it could not be opened for
    // writing (a full disk, a read-only folder): the user's settings read as stored, and every
    // write first tries to open the file for writing again, so that writes land once the
    // cause is gone.
    virtual bool IsReadOnly() const { return false; }

    // Why what is written now does not reach the disk: the file could not be opened for
    // writing, or the last write failed (with the system's reason, such as "No space left on
    // device"). Empty while writes are saved. Safe on any thread.
    QString WriteProblem() const;
    // Called on the writing thread each time a write fails, with WriteProblem's text, and
    // with an empty text when a write lands after a failure; any thread may write, so the
    // handler must only hand the news on (a queued call).
    void SetWriteFailureHandler(std::function<void(const QString& reason)> handler);

    // Groups the writes made until the matching EndBatch into one transaction, so that a
    // start that writes many values waits for the disk once. Batches nest; only the outer
    // one commits. A batch is held by one thread, which other threads' writes wait for.
    virtual void BeginBatch() {}
    // Commits the batch; false when its changes could not be written (none of them then is).
    virtual bool EndBatch() { return true; }

    // Every write is one transaction: a kill at any moment leaves the old or the new content.
    virtual std::optional<RegValue> Read(const QString& key, const QString& name) const = 0;
    virtual bool Write(const QString& key, const QString& name, const RegValue& value) = 0;
    virtual bool DeleteValue(const QString& key, const QString& name) = 0;
    virtual bool KeyExists(const QString& key) const = 0;
    virtual QStringList ValueNames(const QString& key) const = 0;
    virtual QStringList Keys() const = 0;  // every key that holds at least one value
    // The names of the keys right below key that hold a value or have one below them, each
    // once, in the letter case of the first met.
    QStringList SubkeyNames(const QString& key) const;
    // Deletes every value of the key and of the keys below it.
    virtual bool DeleteKey(const QString& key);
    // Applies the changes in order. A store that supports transactions applies all or none;
    // this fallback applies them one by one and stops at the first failure.
    virtual bool Apply(const std::vector<RegChange>& changes, QString* error);

    // Typed reads: the value when present with that type, else nullopt.
    std::optional<uint32_t> ReadDword(const QString& key, const QString& name) const;
    std::optional<QString> ReadString(const QString& key,
                                      const QString& name) const;  // REG_SZ only
    std::optional<QByteArray> ReadBinary(const QString& key, const QString& name) const;
    bool WriteDword(const QString& key, const QString& name, uint32_t value);
    bool WriteString(const QString& key, const QString& name, const QString& value);
    bool WriteBinary(const QString& key, const QString& name, const QByteArray& value);

    // The ".reg" text form ("Windows Registry Editor Version 5.00", [HKEY_CURRENT_USER\...]
    // sections, "name"=dword:0000002a, "name"="text", hex:, hex(2):). Import checks the whole
    // file first: a syntax error is refused with its line number and nothing is changed.
    // With rules, a known value of the wrong type is refused the same way, and values the
    // rules do not know are imported with a warning each.
    QString ExportReg() const;
    bool ImportReg(const QString& text, QString* error, const CRegImportRules* rules = nullptr,
                   QStringList* warnings = nullptr);

protected:
    // The concrete store reports each write's outcome, so that WriteProblem is true.
    void NoteWriteFailed(const QString& reason);
    void NoteWriteSaved();
    // A reason that holds until the store is opened again: a fallback store in memory.
    void SetLastingWriteProblem(const QString& reason);

private:
    static std::unique_ptr<CRegistryStore> InMemoryAfterFailure(const QString& filePath,
                                                                const QString& why);

    QString m_damagedCopyPath;
    bool m_inMemory = false;
    mutable std::mutex m_problemMutex;
    QString m_writeProblem;
    QString m_lastingWriteProblem;
    std::function<void(const QString&)> m_writeFailureHandler;
};

// One batch of writes (see BeginBatch) for the life of the object.
class CStoreBatch
{
public:
    explicit CStoreBatch(CRegistryStore& store) : m_store(store) { m_store.BeginBatch(); }
    ~CStoreBatch() { m_store.EndBatch(); }
    CStoreBatch(const CStoreBatch&) = delete;
    CStoreBatch& operator=(const CStoreBatch&) = delete;

private:
    CRegistryStore& m_store;
};
