#include "platform/store/SqliteRegistryStore.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

// "TAVR": marks a SQLite file as a store of this program, so that another program's database
// at our path is recognised as not ours instead of being written into.
constexpr int APPLICATION_ID = 0x54415652;
constexpr int SCHEMA_VERSION = 1;
// How long a statement waits for another process (an export from the command line, a second
// instance starting) that holds the write lock, in milliseconds.
constexpr int BUSY_TIMEOUT_MS = 5000;

const char* const CREATE_SCHEMA = "CREATE TABLE reg_values("
                                  " key_fold TEXT NOT NULL,"
                                  " name_fold TEXT NOT NULL,"
                                  " key TEXT NOT NULL,"
                                  " name TEXT NOT NULL,"
                                  " type INTEGER NOT NULL,"
                                  " data BLOB,"
                                  " PRIMARY KEY(key_fold, name_fold)) WITHOUT ROWID;";

QString Fold(const QString& text)
{
    return text.toCaseFolded();
}

// The smallest string above every key below prefix: keys below "a\b" sort between "a\b\" and
// "a\b]" bytewise, because ']' follows '\' in every encoding SQLite uses.
QString SubkeyUpperBound(const QString& foldedKey)
{
    return foldedKey + QLatin1Char(']');
}

// A prepared statement that is finalised when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }

    void Bind(int index, const QString& text)
    {
        sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void BindBlob(int index, const QByteArray& bytes)
    {
        // An empty blob must stay a blob, not become NULL.
        sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                          int(bytes.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(m_stmt); }
    QString Text(int column) const
    {
        const void* data = sqlite3_column_text16(m_stmt, column);
        const int bytes = sqlite3_column_bytes16(m_stmt, column);
        return QString(static_cast<const QChar*>(data), bytes / int(sizeof(char16_t)));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

QString ErrorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Codes that mean the file itself is not a usable database of any kind, as opposed to an
// environment problem (permissions, a lock held too long, a full disk).
bool IsDamageCode(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace

CSqliteRegistryStore::CSqliteRegistryStore(sqlite3* db) : m_db(db) {}

CSqliteRegistryStore::~CSqliteRegistryStore()
{
    sqlite3_close_v2(m_db);
}

CSqliteRegistryStore::OpenResult
CSqliteRegistryStore::OpenFile(const QString& filePath,
                               std::unique_ptr<CSqliteRegistryStore>& store, QString* error)
{
    store.reset();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? ErrorText(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        return IsDamageCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    const OpenResult result = CheckAndPrepare(db, error);
    if (result != OpenResult::OK) {
        sqlite3_close_v2(db);
        return result;
    }
    store.reset(new CSqliteRegistryStore(db));
    return OpenResult::OK;
}

CSqliteRegistryStore::OpenResult CSqliteRegistryStore::CheckAndPrepare(sqlite3* db, QString* error)
{
    auto fail = [&](int code) {
        if (error)
            *error = ErrorText(db);
        return IsDamageCode(code) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    };
    auto notOurs = [&](const QString& why) {
        if (error)
            *error = why;
        return OpenResult::NOT_A_STORE;
    };
    auto readInt = [&](const char* sql, int& value) {
        Statement stmt(db, sql);
        if (!stmt.Ok())
            return sqlite3_errcode(db);
        const int rc = stmt.Step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
        value = sqlite3_column_int(stmt.Get(), 0);
        return SQLITE_OK;
    };

    // Nothing is written before the file is known to be ours or new, so that a file that is
    // not a store is moved aside exactly as it was found.
    // The first read of the header tells a database from any other file.
    int applicationId = 0;
    if (int rc = readInt("PRAGMA application_id", applicationId); rc != SQLITE_OK)
        return fail(rc);
    int tables = 0;
    if (int rc = readInt("SELECT count(*) FROM sqlite_master", tables); rc != SQLITE_OK)
        return fail(rc);
    if (applicationId == 0 && tables != 0)
        return notOurs(QStringLiteral("the database holds tables of another program"));
    if (applicationId != 0 && applicationId != APPLICATION_ID)
        return notOurs(QStringLiteral("the database belongs to another program"));

    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(db));

    if (applicationId == 0) {
        // A new (or empty) file becomes a store. The check and the creation share one write
        // transaction so that two processes opening a new file at once do not both create
        // the schema.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(sqlite3_errcode(db));
        auto rollBack = [&](OpenResult result) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return result;
        };
        int rc = readInt("SELECT count(*) FROM sqlite_master", tables);
        if (rc == SQLITE_OK)
            rc = readInt("PRAGMA application_id", applicationId);
        if (rc != SQLITE_OK)
            return rollBack(fail(rc));
        if (applicationId == 0 && tables != 0)
            return rollBack(
                notOurs(QStringLiteral("the database holds tables of another program")));
        if (applicationId == 0) {
            const QByteArray create =
                QByteArray(CREATE_SCHEMA) + QByteArray("PRAGMA application_id=") +
                QByteArray::number(APPLICATION_ID) + QByteArray("; PRAGMA user_version=") +
                QByteArray::number(SCHEMA_VERSION) + ';';
            if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return rollBack(fail(sqlite3_errcode(db)));
            applicationId = APPLICATION_ID;
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return rollBack(fail(sqlite3_errcode(db)));
    }
    if (applicationId != APPLICATION_ID)
        return notOurs(QStringLiteral("the database belongs to another program"));

    int version = 0;
    if (int rc = readInt("PRAGMA user_version", version); rc != SQLITE_OK)
        return fail(rc);
    if (version > SCHEMA_VERSION) {
        // A newer program's store is kept as it is; this one runs on its defaults.
        if (error)
            *error =
                QStringLiteral("the store was written by a newer version (schema %1)").arg(version);
        return OpenResult::FAILED;
    }
    {
        Statement columns(db, "SELECT key_fold, name_fold, key, name, type, data"
                              " FROM reg_values LIMIT 0");
        if (!columns.Ok())
            return notOurs(
                QStringLiteral("the store's table is missing or malformed: %1").arg(ErrorText(db)));
    }
    // The store is small, so a full check of its pages at start-up costs little and keeps a
    // corrupt file from failing later, value by value.
    Statement check(db, "PRAGMA quick_check");
    if (!check.Ok())
        return fail(sqlite3_errcode(db));
    const int rc = check.Step();
    if (rc != SQLITE_ROW)
        return fail(rc);
    const QString verdict = check.Text(0);
    if (verdict != QLatin1String("ok"))
        return notOurs(QStringLiteral("integrity check failed: %1")
                           .arg(verdict.section(QLatin1Char('\n'), 0, 0)));
    return OpenResult::OK;
}

void CSqliteRegistryStore::ReportFailure(const char* what) const
{
    std::fprintf(stderr, "tavrel: settings store: %s failed: %s\n", what, sqlite3_errmsg(m_db));
}

bool CSqliteRegistryStore::Exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<RegValue> CSqliteRegistryStore::Read(const QString& key, const QString& name) const
{
    std::lock_guard lock(m_mutex);
    Statement stmt(m_db, "SELECT type, data FROM reg_values WHERE key_fold=?1 AND name_fold=?2");
    if (!stmt.Ok())
        return std::nullopt;
    stmt.Bind(1, Fold(key));
    stmt.Bind(2, Fold(name));
    if (stmt.Step() != SQLITE_ROW)
        return std::nullopt;

    // A row whose data does not fit its type reads as missing, like an unreadable value.
    const int64_t type = sqlite3_column_int64(stmt.Get(), 0);
    const int dataType = sqlite3_column_type(stmt.Get(), 1);
    RegValue value;
    switch (type) {
    case int64_t(RegType::REG_DWORD): {
        if (dataType != SQLITE_INTEGER)
            return std::nullopt;
        const int64_t number = sqlite3_column_int64(stmt.Get(), 1);
        if (number < 0 || number > int64_t(UINT32_MAX))
            return std::nullopt;
        return RegValue::Dword(uint32_t(number));
    }
    case int64_t(RegType::REG_SZ):
    case int64_t(RegType::REG_EXPAND_SZ):
        if (dataType != SQLITE_TEXT)
            return std::nullopt;
        return RegValue::String(stmt.Text(1), RegType(type));
    case int64_t(RegType::REG_BINARY): {
        if (dataType != SQLITE_BLOB)
            return std::nullopt;
        const void* data = sqlite3_column_blob(stmt.Get(), 1);
        const int size = sqlite3_column_bytes(stmt.Get(), 1);
        return RegValue::Binary(QByteArray(static_cast<const char*>(data), size));
    }
    default:
        return std::nullopt;
    }
}

bool CSqliteRegistryStore::Write(const QString& key, const QString& name, const RegValue& value)
{
    std::lock_guard lock(m_mutex);
    return WriteLocked(key, name, value);
}

bool CSqliteRegistryStore::WriteLocked(const QString& key, const QString& name,
                                       const RegValue& value)
{
    // A new value of an existing key takes the key's spelling, so that one key is shown one
    // way however its callers spell it; an existing value keeps its own spelling.
    Statement stmt(m_db, "INSERT INTO reg_values(key_fold, name_fold, key, name, type, data)"
                         " VALUES(?1, ?2,"
                         " coalesce((SELECT key FROM reg_values WHERE key_fold=?1 LIMIT 1), ?3),"
                         " ?4, ?5, ?6)"
                         " ON CONFLICT(key_fold, name_fold) DO UPDATE"
                         " SET type=excluded.type, data=excluded.data");
    if (!stmt.Ok()) {
        ReportFailure("write");
        return false;
    }
    stmt.Bind(1, Fold(key));
    stmt.Bind(2, Fold(name));
    stmt.Bind(3, key);
    stmt.Bind(4, name);
    stmt.Bind(5, int64_t(value.type));
    switch (value.type) {
    case RegType::REG_DWORD:
        stmt.Bind(6, int64_t(value.dword));
        break;
    case RegType::REG_SZ:
    case RegType::REG_EXPAND_SZ:
        stmt.Bind(6, value.text);
        break;
    case RegType::REG_BINARY:
        stmt.BindBlob(6, value.bytes);
        break;
    default:
        return false;
    }
    if (stmt.Step() != SQLITE_DONE) {
        ReportFailure("write");
        return false;
    }
    return true;
}

bool CSqliteRegistryStore::DeleteValue(const QString& key, const QString& name)
{
    std::lock_guard lock(m_mutex);
    return DeleteValueLocked(key, name);
}

bool CSqliteRegistryStore::DeleteValueLocked(const QString& key, const QString& name)
{
    Statement stmt(m_db, "DELETE FROM reg_values WHERE key_fold=?1 AND name_fold=?2");
    if (!stmt.Ok())
        return false;
    stmt.Bind(1, Fold(key));
    stmt.Bind(2, Fold(name));
    if (stmt.Step() != SQLITE_DONE) {
        ReportFailure("delete");
        return false;
    }
    return true;
}

bool CSqliteRegistryStore::DeleteKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    return DeleteKeyLocked(key);
}

bool CSqliteRegistryStore::DeleteKeyLocked(const QString& key)
{
    const QString folded = Fold(key);
    Statement stmt(m_db, "DELETE FROM reg_values WHERE key_fold=?1"
                         " OR (key_fold>=?2 AND key_fold<?3)");
    if (!stmt.Ok())
        return false;
    stmt.Bind(1, folded);
    stmt.Bind(2, folded + QLatin1Char('\\'));
    stmt.Bind(3, SubkeyUpperBound(folded));
    if (stmt.Step() != SQLITE_DONE) {
        ReportFailure("delete");
        return false;
    }
    return true;
}

bool CSqliteRegistryStore::KeyExists(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QString folded = Fold(key);
    Statement stmt(m_db, "SELECT 1 FROM reg_values WHERE key_fold=?1"
                         " OR (key_fold>=?2 AND key_fold<?3) LIMIT 1");
    if (!stmt.Ok())
        return false;
    stmt.Bind(1, folded);
    stmt.Bind(2, folded + QLatin1Char('\\'));
    stmt.Bind(3, SubkeyUpperBound(folded));
    return stmt.Step() == SQLITE_ROW;
}

QStringList CSqliteRegistryStore::ValueNames(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    Statement stmt(m_db, "SELECT name FROM reg_values WHERE key_fold=?1 ORDER BY name_fold");
    if (!stmt.Ok())
        return names;
    stmt.Bind(1, Fold(key));
    while (stmt.Step() == SQLITE_ROW)
        names.append(stmt.Text(0));
    return names;
}

QStringList CSqliteRegistryStore::Keys() const
{
    std::lock_guard lock(m_mutex);
    QStringList keys;
    Statement stmt(m_db, "SELECT min(key) FROM reg_values GROUP BY key_fold ORDER BY key_fold");
    if (!stmt.Ok())
        return keys;
    while (stmt.Step() == SQLITE_ROW)
        keys.append(stmt.Text(0));
    return keys;
}

bool CSqliteRegistryStore::Apply(const std::vector<RegChange>& changes, QString* error)
{
    std::lock_guard lock(m_mutex);
    if (!Exec("BEGIN IMMEDIATE")) {
        if (error)
            *error = ErrorText(m_db);
        return false;
    }
    for (const RegChange& change : changes) {
        bool ok = false;
        switch (change.kind) {
        case RegChange::WRITE_VALUE:
            ok = WriteLocked(change.key, change.name, change.value);
            break;
        case RegChange::DELETE_VALUE:
            ok = DeleteValueLocked(change.key, change.name);
            break;
        case RegChange::DELETE_KEY:
            ok = DeleteKeyLocked(change.key);
            break;
        }
        if (!ok) {
            if (error)
                *error = ErrorText(m_db);
            Exec("ROLLBACK");
            return false;
        }
    }
    if (!Exec("COMMIT")) {
        if (error)
            *error = ErrorText(m_db);
        Exec("ROLLBACK");
        return false;
    }
    return true;
}
