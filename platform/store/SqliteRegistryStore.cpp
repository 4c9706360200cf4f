// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/SqliteRegistryStore.h"

#include <QUrl>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using OpenResult = CSqliteRegistryStore::OpenResult;

// "TAVR": marks a SQLite file as a store of this program, so that another program's database
// at our path is recognised as not ours instead of being written into.
constexpr int APPLICATION_ID = 0x54415652;
// 1: key paths, names and strings as SQLite text. 2: the same as blobs of their code units
// (see EncodeUnits), because SQLite's text conversion changes some texts.
constexpr int SCHEMA_VERSION = 2;
// How long a statement waits for another process (an export from the command line, a second
// instance starting) that holds the write lock, in milliseconds.
constexpr int BUSY_TIMEOUT_MS = 5000;

const char* const CREATE_SCHEMA = "CREATE TABLE reg_values("
                                  " key_fold BLOB NOT NULL,"
                                  " name_fold BLOB NOT NULL,"
                                  " key BLOB NOT NULL,"
                                  " name BLOB NOT NULL,"
                                  " type INTEGER NOT NULL,"
                                  " data BLOB,"
                                  " PRIMARY KEY(key_fold, name_fold)) WITHOUT ROWID;";

// The lookup form of a key path or a value name. Qt's case folding turns a lone surrogate
// into U+FFFD once it has changed a letter before it, which would give two names one lookup
// form; so lone surrogates are kept as they are and only the text between them is folded.
QString Fold(const QString& text)
{
    if (text.isValidUtf16())
        return text.toCaseFolded();
    QString folded;
    folded.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        folded += text.mid(start, i - start).toCaseFolded();
        folded += c;
        start = i + 1;
    }
    folded += text.mid(start).toCaseFolded();
    return folded;
}

// Texts go into the database as blobs that hold each UTF-16 code unit as UTF-8 writes a
// character of that value, a surrogate on its own like any other unit. SQLite's own text
// handling would drop a leading U+FEFF, byte-swap a text after a leading U+FFFE and replace
// U+FFFE, U+FFFF and lone surrogates; this form keeps every unit. It is the same bytes as
// UTF-8 for most texts, so the store is no larger, and blobs compare bytewise in code unit
// order, which the ranges of keys below a key rely on.
QByteArray EncodeUnits(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
        } else if (unit < 0x800) {
            bytes.append(char(0xC0 | (unit >> 6)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        } else {
            bytes.append(char(0xE0 | (unit >> 12)));
            bytes.append(char(0x80 | ((unit >> 6) & 0x3F)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

// The text of a blob written by EncodeUnits; nullopt for bytes it cannot have written.
std::optional<QString> DecodeUnits(const void* data, int size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto continuation = [&](int at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
    QString text;
    text.reserve(size);
    int i = 0;
    while (i < size) {
        const uint8_t lead = bytes[i];
        char16_t unit = 0;
        if (lead < 0x80) {
            unit = lead;
            i += 1;
        } else if (lead >= 0xC2 && lead < 0xE0 && continuation(i + 1)) {
            unit = char16_t((lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            unit =
                char16_t((lead & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
            if (unit < 0x800)
                return std::nullopt;  // an overlong form
            i += 3;
        } else {
            return std::nullopt;
        }
        text += QChar(unit);
    }
    return text;
}

// The smallest text above every key below prefix: keys below "a\b" sort between "a\b\" and
// "a\b]" bytewise, because ']' follows '\' and both are one byte in the stored form.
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
    // One of the store's prepared statements, which stays prepared: it is reset and its
    // values unbound when this goes out of scope.
    explicit Statement(sqlite3_stmt* prepared) : m_stmt(prepared), m_kept(true) {}
    ~Statement()
    {
        if (!m_kept) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }

    // A text of the store (a key, a name, a string value) in its stored form.
    void Bind(int index, const QString& text) { BindBlob(index, EncodeUnits(text)); }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void BindBlob(int index, const QByteArray& bytes)
    {
        // An empty blob must stay a blob, not become NULL.
        sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                          int(bytes.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(m_stmt); }
    int Type(int column) const { return sqlite3_column_type(m_stmt, column); }
    // A text of the store; nullopt when the column holds something this store never wrote.
    std::optional<QString> StoredText(int column) const
    {
        if (Type(column) != SQLITE_BLOB)
            return std::nullopt;
        const void* data = sqlite3_column_blob(m_stmt, column);
        return DecodeUnits(data, sqlite3_column_bytes(m_stmt, column));
    }
    // A text that SQLite made (pragma results) or that the first schema stored as text.
    QString SqliteText(int column) const
    {
        const void* data = sqlite3_column_text16(m_stmt, column);
        const int bytes = sqlite3_column_bytes16(m_stmt, column);
        return QString(static_cast<const QChar*>(data), bytes / int(sizeof(char16_t)));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_kept = false;
};

QString ErrorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Why the last call failed, in the system's words where the system gave the cause: SQLite
// reports a full disk met while it makes its log and index files as "disk I/O error", and a
// read-only folder as "unable to open database file", which would send the user looking for
// a damaged file.
QString FailureReason(sqlite3* db)
{
    const int primary = sqlite3_errcode(db) & 0xFF;
    const int systemError = sqlite3_system_errno(db);
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    if (primary == SQLITE_FULL)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (primary == SQLITE_READONLY)
        return QStringLiteral("the settings file is read-only");
    return ErrorText(db);
}

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Codes that mean the file itself is not a usable database of any kind, as opposed to an
// environment problem (permissions, a lock held too long, a full disk).
bool IsDamageCode(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// The outcome of one check of a file being opened: OK, or why it cannot be used.
struct Verdict
{
    OpenResult result = OpenResult::OK;
    QString error;

    bool Ok() const { return result == OpenResult::OK; }
};

Verdict Failure(sqlite3* db, int code)
{
    if (IsDamageCode(code))
        return {OpenResult::NOT_A_STORE, ErrorText(db)};
    return {OpenResult::FAILED, FailureReason(db)};
}

Verdict NotOurs(const QString& why)
{
    return {OpenResult::NOT_A_STORE, why};
}

// Runs a statement that gives one integer; returns the SQLite code.
int ReadInt(sqlite3* db, const char* sql, int& value)
{
    Statement stmt(db, sql);
    if (!stmt.Ok())
        return sqlite3_errcode(db);
    const int rc = stmt.Step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    value = sqlite3_column_int(stmt.Get(), 0);
    return SQLITE_OK;
}

// Whether the file is ours, new or another program's, from its application id and whether
// it holds tables. The first read of the header also tells a database from any other file.
Verdict CheckOwner(sqlite3* db, int& applicationId)
{
    int tables = 0;
    if (int rc = ReadInt(db, "PRAGMA application_id", applicationId); rc != SQLITE_OK)
        return Failure(db, rc);
    if (int rc = ReadInt(db, "SELECT count(*) FROM sqlite_master", tables); rc != SQLITE_OK)
        return Failure(db, rc);
    if (applicationId == 0 && tables != 0)
        return NotOurs(QStringLiteral("the database holds tables of another program"));
    if (applicationId != 0 && applicationId != APPLICATION_ID)
        return NotOurs(QStringLiteral("the database belongs to another program"));
    return {};
}

// The journal is a write-ahead log whose commits wait for no flush (synchronous, NORMAL, or
// OFF while a new store is made): the log is flushed at its checkpoints, and a program killed
// at any moment still leaves the last commit.
Verdict UseWriteAheadLog(sqlite3* db, const char* synchronous)
{
    const QByteArray sql =
        QByteArray("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous + ';';
    if (!Exec(db, sql.constData()))
        return Failure(db, sqlite3_errcode(db));
    return {};
}

// Runs work in one write transaction, committed when it gives OK and rolled back otherwise.
template <typename Work> Verdict InWriteTransaction(sqlite3* db, Work work)
{
    if (!Exec(db, "BEGIN IMMEDIATE"))
        return Failure(db, sqlite3_errcode(db));
    Verdict verdict = work();
    if (verdict.Ok() && !Exec(db, "COMMIT"))
        verdict = Failure(db, sqlite3_errcode(db));
    if (!verdict.Ok())
        Exec(db, "ROLLBACK");
    return verdict;
}

// A new (or empty) file becomes a store. The check is made again inside the write
// transaction, so that two processes opening a new file at once do not both create the
// schema.
Verdict CreateSchemaIfNew(sqlite3* db, int& applicationId)
{
    if (applicationId != 0)
        return {};
    return InWriteTransaction(db, [&]() -> Verdict {
        Verdict owner = CheckOwner(db, applicationId);
        if (!owner.Ok() || applicationId != 0)
            return owner;
        const QByteArray create = QByteArray(CREATE_SCHEMA) +
                                  "PRAGMA application_id=" + QByteArray::number(APPLICATION_ID) +
                                  "; PRAGMA user_version=" + QByteArray::number(SCHEMA_VERSION) +
                                  ';';
        if (!Exec(db, create.constData()))
            return Failure(db, sqlite3_errcode(db));
        applicationId = APPLICATION_ID;
        return {};
    });
}

// A newer program's store is kept as it is; this one then runs on its defaults.
Verdict CheckVersion(sqlite3* db, int& version)
{
    if (int rc = ReadInt(db, "PRAGMA user_version", version); rc != SQLITE_OK)
        return Failure(db, rc);
    if (version > SCHEMA_VERSION)
        return {
            OpenResult::FAILED,
            QStringLiteral("the store was written by a newer version (schema %1)").arg(version)};
    return {};
}

Verdict CheckColumns(sqlite3* db, const char* table)
{
    const QByteArray sql =
        QByteArray("SELECT key_fold, name_fold, key, name, type, data FROM ") + table + " LIMIT 0";
    Statement columns(db, sql.constData());
    if (!columns.Ok())
        return NotOurs(
            QStringLiteral("the store's table is missing or malformed: %1").arg(ErrorText(db)));
    return {};
}

// Copies every row of the first schema's table into reg_values_new in the current form.
Verdict CopyRowsAsBlobs(sqlite3* db)
{
    Statement read(db, "SELECT key, name, type, data FROM reg_values");
    Statement write(db, "INSERT INTO reg_values_new(key_fold, name_fold, key, name, type, data)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO NOTHING");
    if (!read.Ok() || !write.Ok())
        return Failure(db, sqlite3_errcode(db));
    int rc = SQLITE_OK;
    while ((rc = read.Step()) == SQLITE_ROW) {
        const QString key = read.SqliteText(0);
        const QString name = read.SqliteText(1);
        sqlite3_reset(write.Get());
        write.Bind(1, Fold(key));
        write.Bind(2, Fold(name));
        write.Bind(3, key);
        write.Bind(4, name);
        write.Bind(5, int64_t(sqlite3_column_int64(read.Get(), 2)));
        if (read.Type(3) == SQLITE_TEXT)
            write.Bind(6, read.SqliteText(3));
        else  // numbers, blobs and NULL keep their form
            sqlite3_bind_value(write.Get(), 6, sqlite3_column_value(read.Get(), 3));
        if (write.Step() != SQLITE_DONE)
            return Failure(db, sqlite3_errcode(db));
    }
    return rc == SQLITE_DONE ? Verdict{} : Failure(db, rc);
}

// Brings a store of the first schema to the current one: every key path, name and string
// value is read back as that schema gives it and written again in the stored form of
// texts. Another process may have done it meanwhile, so the version is read again inside
// the transaction.
Verdict MigrateTextsToBlobs(sqlite3* db)
{
    return InWriteTransaction(db, [&]() -> Verdict {
        int version = 0;
        if (int rc = ReadInt(db, "PRAGMA user_version", version); rc != SQLITE_OK)
            return Failure(db, rc);
        if (version != 1)
            return {};
        if (Verdict columns = CheckColumns(db, "reg_values"); !columns.Ok())
            return columns;
        QByteArray create = CREATE_SCHEMA;
        create.replace("reg_values(", "reg_values_new(");
        if (!Exec(db, create.constData()))
            return Failure(db, sqlite3_errcode(db));
        if (Verdict copied = CopyRowsAsBlobs(db); !copied.Ok())
            return copied;
        const QByteArray swap = QByteArray("DROP TABLE reg_values;"
                                           " ALTER TABLE reg_values_new RENAME TO reg_values;"
                                           " PRAGMA user_version=") +
                                QByteArray::number(SCHEMA_VERSION) + ';';
        if (!Exec(db, swap.constData()))
            return Failure(db, sqlite3_errcode(db));
        return {};
    });
}

// The store is small, so a full check of its pages at start-up costs little and keeps a
// corrupt file from failing later, value by value.
Verdict CheckIntegrity(sqlite3* db)
{
    Statement check(db, "PRAGMA quick_check");
    if (!check.Ok())
        return Failure(db, sqlite3_errcode(db));
    const int rc = check.Step();
    if (rc != SQLITE_ROW)
        return Failure(db, rc);
    const QString verdict = check.SqliteText(0);
    if (verdict != QLatin1String("ok"))
        return NotOurs(QStringLiteral("integrity check failed: %1")
                           .arg(verdict.section(QLatin1Char('\n'), 0, 0)));
    return {};
}

}  // namespace

CSqliteRegistryStore::CSqliteRegistryStore(sqlite3* db, QString filePath, Access access)
    : m_db(db), m_filePath(std::move(filePath)), m_access(access)
{
}

CSqliteRegistryStore::~CSqliteRegistryStore()
{
    FinalizePrepared();
    sqlite3_close_v2(m_db);
}

namespace {

// Opens the connection; its error, if any, is left in error.
sqlite3* OpenConnection(const QByteArray& name, int flags, QString* error, int* code)
{
    sqlite3* db = nullptr;
    *code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (*code == SQLITE_OK)
        return db;
    if (error)
        *error = db ? FailureReason(db) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    return nullptr;
}

// The file as a URI that tells SQLite the file does not change while it is open, which is
// the one way to read a write-ahead-log store whose log and index files cannot be made (a
// full disk, a read-only folder). What a log left by a killed program holds beyond the file
// is then not seen.
QByteArray ImmutableUri(const QString& filePath)
{
    return "file:" + QUrl::toPercentEncoding(filePath, "/") + "?immutable=1";
}

}  // namespace

CSqliteRegistryStore::OpenResult
CSqliteRegistryStore::OpenFile(const QString& filePath,
                               std::unique_ptr<CSqliteRegistryStore>& store, QString* error,
                               Access access)
{
    store.reset();
    int code = SQLITE_OK;
    if (access == Access::READ_WRITE) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        sqlite3* db = OpenConnection(filePath.toUtf8(), flags, error, &code);
        if (!db)
            return IsDamageCode(code) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        const OpenResult result = CheckAndPrepare(db, access, error);
        if (result != OpenResult::OK) {
            sqlite3_close_v2(db);
            return result;
        }
        store.reset(new CSqliteRegistryStore(db, filePath, access));
        return OpenResult::OK;
    }

    // Reading only: as an ordinary reader first, which sees a log another process keeps;
    // where that needs files that cannot be made, as a file that does not change.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
    OpenResult result = OpenResult::FAILED;
    for (const QByteArray& name :
         {QUrl::toPercentEncoding(filePath, "/").prepend("file:"), ImmutableUri(filePath)}) {
        sqlite3* db = OpenConnection(name, flags, error, &code);
        if (!db) {
            result = IsDamageCode(code) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
            continue;
        }
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        result = CheckAndPrepare(db, access, error);
        if (result == OpenResult::OK) {
            store.reset(new CSqliteRegistryStore(db, filePath, access));
            return result;
        }
        sqlite3_close_v2(db);
        if (result == OpenResult::NOT_A_STORE)
            return result;
    }
    return result;
}

CSqliteRegistryStore::OpenResult CSqliteRegistryStore::CheckAndPrepare(sqlite3* db, Access access,
                                                                       QString* error)
{
    // Nothing is written before the file is known to be ours or new, so that a file that is
    // not a store is moved aside exactly as it was found.
    int applicationId = 0;
    int version = 0;
    Verdict verdict = CheckOwner(db, applicationId);
    if (access == Access::READ_ONLY) {
        // A store is read as it is: one that would have to be made or brought to the current
        // form first cannot be read this way.
        if (verdict.Ok() && applicationId != APPLICATION_ID)
            verdict = {OpenResult::FAILED, QStringLiteral("the file holds no settings yet")};
        if (verdict.Ok())
            verdict = CheckVersion(db, version);
        if (verdict.Ok() && version != SCHEMA_VERSION)
            verdict = {OpenResult::FAILED,
                       QStringLiteral("the store needs an update that cannot be written")};
    } else {
        // A new store has nothing to lose yet: it is made without waiting for the disk, so
        // that a first start reaches its window before any flush. What is written to it
        // reaches the disk at the log's first checkpoint, as every change of a running
        // program does.
        const bool fresh = verdict.Ok() && applicationId == 0;
        if (fresh && !::Exec(db, "PRAGMA synchronous=OFF"))
            verdict = Failure(db, sqlite3_errcode(db));
        if (verdict.Ok())
            verdict = UseWriteAheadLog(db, fresh ? "OFF" : "NORMAL");
        if (verdict.Ok())
            verdict = CreateSchemaIfNew(db, applicationId);
        if (verdict.Ok() && fresh && !::Exec(db, "PRAGMA synchronous=NORMAL"))
            verdict = Failure(db, sqlite3_errcode(db));
        if (verdict.Ok())
            verdict = CheckVersion(db, version);
        if (verdict.Ok() && version < SCHEMA_VERSION)
            verdict = MigrateTextsToBlobs(db);
    }
    if (verdict.Ok())
        verdict = CheckColumns(db, "reg_values");
    if (verdict.Ok())
        verdict = CheckIntegrity(db);
    if (!verdict.Ok() && error)
        *error = verdict.error;
    return verdict.result;
}

bool CSqliteRegistryStore::IsReadOnly() const
{
    std::lock_guard lock(m_mutex);
    return m_access == Access::READ_ONLY;
}

bool CSqliteRegistryStore::MakeWritableLocked()
{
    if (m_access == Access::READ_WRITE)
        return true;
    std::unique_ptr<CSqliteRegistryStore> writable;
    QString error;
    if (OpenFile(m_filePath, writable, &error, Access::READ_WRITE) != OpenResult::OK) {
        ReportFailure("write", QStringLiteral("%1: %2").arg(m_filePath, error));
        return false;
    }
    FinalizePrepared();
    sqlite3_close_v2(m_db);
    m_db = writable->m_db;
    writable->m_db = nullptr;
    m_access = Access::READ_WRITE;
    SetLastingWriteProblem(QString());
    std::fprintf(stderr, "tavrel: settings store %s can be written again\n",
                 m_filePath.toLocal8Bit().constData());
    return true;
}

void CSqliteRegistryStore::BeginBatch()
{
    m_mutex.lock();
    if (m_batchDepth++ == 0 && MakeWritableLocked() && !Exec("BEGIN IMMEDIATE"))
        ReportFailure("write");
}

bool CSqliteRegistryStore::EndBatch()
{
    bool ok = true;
    if (--m_batchDepth == 0 && !sqlite3_get_autocommit(m_db)) {
        ok = Exec("COMMIT");
        if (ok) {
            NoteWriteSaved();
        } else {
            ReportFailure("write");
            Exec("ROLLBACK");
        }
    }
    m_mutex.unlock();
    return ok;
}

sqlite3_stmt* CSqliteRegistryStore::Prepared(const char* sql) const
{
    // Preparing is most of the cost of a statement this small, and the store runs the same
    // few again and again; each is prepared once per connection.
    const auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    m_prepared.emplace(sql, stmt);
    return stmt;
}

void CSqliteRegistryStore::FinalizePrepared()
{
    for (const auto& [sql, stmt] : m_prepared)
        sqlite3_finalize(stmt);
    m_prepared.clear();
}

void CSqliteRegistryStore::ReportFailure(const char* what)
{
    ReportFailure(what, QStringLiteral("%1: %2").arg(m_filePath, FailureReason(m_db)));
}

void CSqliteRegistryStore::ReportFailure(const char* what, const QString& reason)
{
    // A failure that goes on (every write to a full disk) is printed once.
    if (reason != WriteProblem())
        std::fprintf(stderr, "tavrel: settings store: %s failed: %s\n", what,
                     reason.toLocal8Bit().constData());
    NoteWriteFailed(reason);
}

bool CSqliteRegistryStore::Exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<RegValue> CSqliteRegistryStore::Read(const QString& key, const QString& name) const
{
    std::lock_guard lock(m_mutex);
    Statement stmt(
        Prepared("SELECT type, data FROM reg_values WHERE key_fold=?1 AND name_fold=?2"));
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
        if (const std::optional<QString> text = stmt.StoredText(1))
            return RegValue::String(*text, RegType(type));
        return std::nullopt;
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
    return MakeWritableLocked() && Saved(WriteLocked(key, name, value));
}

bool CSqliteRegistryStore::Saved(bool ok)
{
    // Inside a batch nothing is saved before its commit.
    if (ok && m_batchDepth == 0)
        NoteWriteSaved();
    return ok;
}

bool CSqliteRegistryStore::WriteLocked(const QString& key, const QString& name,
                                       const RegValue& value)
{
    // A new value of an existing key takes the key's spelling, so that one key is shown one
    // way however its callers spell it; an existing value keeps its own spelling.
    Statement stmt(Prepared("INSERT INTO reg_values(key_fold, name_fold, key, name, type, data)"
                            " VALUES(?1, ?2,"
                            " coalesce((SELECT key FROM reg_values WHERE key_fold=?1 LIMIT 1), ?3),"
                            " ?4, ?5, ?6)"
                            " ON CONFLICT(key_fold, name_fold) DO UPDATE"
                            " SET type=excluded.type, data=excluded.data"));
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
    return MakeWritableLocked() && Saved(DeleteValueLocked(key, name));
}

bool CSqliteRegistryStore::DeleteValueLocked(const QString& key, const QString& name)
{
    Statement stmt(Prepared("DELETE FROM reg_values WHERE key_fold=?1 AND name_fold=?2"));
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
    return MakeWritableLocked() && Saved(DeleteKeyLocked(key));
}

bool CSqliteRegistryStore::DeleteKeyLocked(const QString& key)
{
    const QString folded = Fold(key);
    Statement stmt(Prepared("DELETE FROM reg_values WHERE key_fold=?1"
                            " OR (key_fold>=?2 AND key_fold<?3)"));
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
    Statement stmt(Prepared("SELECT 1 FROM reg_values WHERE key_fold=?1"
                            " OR (key_fold>=?2 AND key_fold<?3) LIMIT 1"));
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
    Statement stmt(Prepared("SELECT name FROM reg_values WHERE key_fold=?1 ORDER BY name_fold"));
    if (!stmt.Ok())
        return names;
    stmt.Bind(1, Fold(key));
    // A name that does not decode cannot be asked for, so it is not listed.
    while (stmt.Step() == SQLITE_ROW) {
        if (const std::optional<QString> name = stmt.StoredText(0))
            names.append(*name);
    }
    return names;
}

QStringList CSqliteRegistryStore::Keys() const
{
    std::lock_guard lock(m_mutex);
    QStringList keys;
    Statement stmt(Prepared("SELECT min(key) FROM reg_values GROUP BY key_fold ORDER BY key_fold"));
    if (!stmt.Ok())
        return keys;
    while (stmt.Step() == SQLITE_ROW) {
        if (const std::optional<QString> key = stmt.StoredText(0))
            keys.append(*key);
    }
    return keys;
}

bool CSqliteRegistryStore::Apply(const std::vector<RegChange>& changes, QString* error)
{
    std::lock_guard lock(m_mutex);
    if (!MakeWritableLocked()) {
        if (error)
            *error = WriteProblem();
        return false;
    }
    // Inside a batch the changes join its transaction.
    if (m_batchDepth > 0) {
        for (const RegChange& change : changes) {
            if (!ApplyLocked(change)) {
                if (error)
                    *error = FailureReason(m_db);
                return false;
            }
        }
        return true;
    }
    if (!Exec("BEGIN IMMEDIATE")) {
        if (error)
            *error = FailureReason(m_db);
        ReportFailure("write");
        return false;
    }
    for (const RegChange& change : changes) {
        if (!ApplyLocked(change)) {
            if (error)
                *error = FailureReason(m_db);
            Exec("ROLLBACK");
            return false;
        }
    }
    if (!Exec("COMMIT")) {
        if (error)
            *error = FailureReason(m_db);
        ReportFailure("write");
        Exec("ROLLBACK");
        return false;
    }
    NoteWriteSaved();
    return true;
}

bool CSqliteRegistryStore::ApplyLocked(const RegChange& change)
{
    switch (change.kind) {
    case RegChange::WRITE_VALUE:
        return WriteLocked(change.key, change.name, change.value);
    case RegChange::DELETE_VALUE:
        return DeleteValueLocked(change.key, change.name);
    case RegChange::DELETE_KEY:
        return DeleteKeyLocked(change.key);
    }
    return false;
}
