// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource/ResourceModule.h"

#include "res/ResourceData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Resource files are small; anything larger than this is not resource data, and reading it
// whole could exhaust memory.
constexpr qint64 MAX_FILE_BYTES = 4 * 1024 * 1024;
// Resource ids are 16-bit, as the platform's are.
constexpr int MAX_ID = 0xFFFF;
// Coordinates and sizes in template units.
constexpr int MAX_COORD = 32767;
// Pop-ups inside pop-ups: deeper nesting is no menu anyone can use, and the limit keeps the
// recursive reader safe on hostile data.
constexpr int MAX_MENU_DEPTH = 8;

// The word shapes of the data are checked by hand rather than with regular expressions: the
// regular-expression engine and its compiled patterns would stay in memory for the whole run
// for three checks made while the data is read.
bool IsAsciiLower(QChar c)
{
    // Plain range comparisons keep this to ASCII: an accented lower-case letter is refused, where
    // QChar's own isLower() would take it.
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}
bool IsAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A lower-case letter, then lower-case letters, digits and hyphens.
bool IsStyleWord(const QString& text)
{
    // The emptiness test must come first, because front() may not be called on an empty string.
    if (text.isEmpty() || !IsAsciiLower(text.front()))
        return false;
    for (const QChar c : text) {
        if (!IsAsciiLower(c) && !IsAsciiDigit(c) && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// "C", an upper-case letter, then letters and digits: the C++ name of a class of our own.
bool IsCustomClassName(const QString& text)
{
    // The size test guards at(1). "CFSDStatic" passes, "C" is too short, and "Checkbox" fails
    // because its second letter is lower case, so a miswritten standard class is not taken for a
    // custom one.
    if (text.size() < 2 || text.front() != QLatin1Char('C') || !IsAsciiUpper(text.at(1)))
        return false;
    for (qsizetype i = 2; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsAsciiLower(c) && !IsAsciiUpper(c) && !IsAsciiDigit(c))
            return false;
    }
    return true;
}

// "0", or one to five decimal digits without a leading zero.
bool IsDecimalId(const QString& text)
{
    // Refusing leading zeros gives each id a single spelling, so "7" and "07" cannot both stand
    // for 7 in one table. Five digits reach at most 99999, which toUInt() holds without overflow;
    // the 16-bit limit is left to the caller.
    if (text.isEmpty() || text.size() > 5 || (text.front() == QLatin1Char('0') && text.size() > 1))
        return false;
    for (const QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// Reads a whole resource file, or nothing when it is missing or too large.
std::optional<QByteArray> ReadResourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file of exactly MAX_FILE_BYTES is still accepted. An empty file is not a failure here: it
    // yields an empty array, and the JSON parser then refuses it.
    const qint64 size = file.size();
    if (size > MAX_FILE_BYTES)
        return std::nullopt;
    // Asking for the limit would allocate it for every small file; one byte more than the
    // file's size still finds a file that grew beyond the limit meanwhile.
    QByteArray data = file.read(size + 1);
    if (data.size() > MAX_FILE_BYTES)
        return std::nullopt;
    return data;
}

// The parsers report the first fault they meet: where it is and what is wrong.
struct ParseError
{
    // Path of the faulty element, such as "controls[2]" or "items[0].popup[1]"; empty when the
    // fault concerns the document or one of its top-level members.
    QString where;
    QString what;
};

void SetError(QString* error, const ParseError& fault)
{
    // The public parsers allow a null error, so the text is built only when somebody wants it.
    // With a place it reads "controls[2]: ...", without one just the fault.
    if (error)
        *error =
            fault.where.isEmpty() ? fault.what : fault.where + QStringLiteral(": ") + fault.what;
}

std::optional<QJsonObject> ParseObject(const QByteArray& json, ParseError& fault)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fault = {QString(), QStringLiteral("not valid JSON (%1 at offset %2)")
                                .arg(parseError.errorString())
                                .arg(parseError.offset)};
        return std::nullopt;
    }
    // Valid JSON may also have an array at its root, and object() would then return an empty
    // object, hiding the real fault behind a complaint about a missing member.
    if (!doc.isObject()) {
        fault = {QString(), QStringLiteral("the document must be a JSON object")};
        return std::nullopt;
    }
    return doc.object();
}

// An integer in [low, high]. JSON numbers are doubles, so fractions and values out of range
// are refused rather than truncated.
bool ReadInt(const QJsonValue& value, int low, int high, int& out)
{
    // A number written as a string, such as "12", is refused too; nothing is converted.
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit an int is undefined. With limits 1 to 65535, 12.0 passes, while 12.5 and 70000 are
    // refused. out is left untouched on refusal.
    if (!std::isfinite(d) || std::floor(d) != d || d < low || d > high)
        return false;
    out = int(d);
    return true;
}

bool ReadIntMember(const QJsonObject& object, const QString& key, int low, int high, bool required,
                   int& out, const QString& where, ParseError& fault)
{
    const QJsonValue value = object.value(key);
    // Undefined means the key is absent. An optional member then keeps the value the caller's
    // struct was built with, for example -1 for a control's id or 0 for a dialog's menu. An
    // explicit null is not undefined and fails as a non-integer.
    if (value.isUndefined()) {
        if (!required)
            return true;
        fault = {where, QStringLiteral("\"%1\" is missing").arg(key)};
        return false;
    }
    if (!ReadInt(value, low, high, out)) {
        fault = {
            where,
            QStringLiteral("\"%1\" must be an integer from %2 to %3").arg(key).arg(low).arg(high)};
        return false;
    }
    return true;
}

bool ReadStringMember(const QJsonObject& object, const QString& key, QString& out,
                      const QString& where, ParseError& fault)
{
    const QJsonValue value = object.value(key);
    // An absent string is success and leaves out as it was, so a caller that needs text must test
    // for emptiness itself, as ReadMenuItem does.
    if (value.isUndefined())
        return true;
    if (!value.isString()) {
        fault = {where, QStringLiteral("\"%1\" must be a string").arg(key)};
        return false;
    }
    out = value.toString();
    return true;
}

bool ReadBoolMember(const QJsonObject& object, const QString& key, bool& out, const QString& where,
                    ParseError& fault)
{
    const QJsonValue value = object.value(key);
    // Absent counts as success and keeps the default, which is false for the three menu item flags
    // read through here.
    if (value.isUndefined())
        return true;
    if (!value.isBool()) {
        fault = {where, QStringLiteral("\"%1\" must be true or false").arg(key)};
        return false;
    }
    out = value.toBool();
    return true;
}

// Style words are lower-case identifiers; the words each class understands are listed in
// res/README.md. Unknown words are kept, since classes of our own define words of their own.
bool ReadStyle(const QJsonObject& object, QStringList& out, const QString& where, ParseError& fault)
{
    const QJsonValue value = object.value(QStringLiteral("style"));
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        fault = {where, QStringLiteral("\"style\" must be an array of words")};
        return false;
    }
    const QJsonArray words = value.toArray();
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QJsonValue word = words.at(i);
        if (!word.isString() || !IsStyleWord(word.toString())) {
            fault = {where, QStringLiteral("style word %1 must be a lower-case word").arg(i)};
            return false;
        }
        // Words are appended as they are checked, so out may hold the first few after a failure;
        // callers drop the whole template in that case.
        out.append(word.toString());
    }
    return true;
}

// Members whose name begins with "_" are notes for the people who edit the data.
bool CheckKeys(const QJsonObject& object, std::initializer_list<const char*> allowed,
               const QString& where, ParseError& fault)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')))
            continue;
        // An unknown member is an error rather than being skipped, so a misspelt optional key such
        // as "styel" is reported instead of quietly leaving the default in force. A new member
        // must therefore be added to the caller's list as well as read.
        bool known = false;
        for (const char* name : allowed)
            known = known || key == QLatin1String(name);
        if (!known) {
            fault = {where, QStringLiteral("unknown member \"%1\"").arg(key)};
            return false;
        }
    }
    return true;
}

// An array of count integers in [low, high].
bool ReadIntArray(const QJsonObject& object, const QString& key, int count, int low, int high,
                  int* out, const QString& where, ParseError& fault)
{
    const QJsonValue value = object.value(key);
    // toArray() gives an empty array for any other kind of value, so this is harmless before the
    // isArray() test below.
    const QJsonArray array = value.toArray();
    bool ok = value.isArray() && array.size() == count;
    // The ok in the loop condition keeps at(i) within an array of the right length and stops at
    // the first bad number. Earlier elements of out may already be written by then, so they count
    // only when the result is true.
    for (int i = 0; ok && i < count; ++i)
        ok = ReadInt(array.at(i), low, high, out[i]);
    if (!ok) {
        fault = {where, QStringLiteral("\"%1\" must be an array of %2 integers from %3 to %4")
                            .arg(key)
                            .arg(count)
                            .arg(low)
                            .arg(high)};
    }
    return ok;
}

bool IsKnownClass(const QString& cls)
{
    // Built once, on the first call. The comparison is case-sensitive, so "button" is known and
    // "Button" is not.
    static const QStringList STANDARD = {
        QStringLiteral("button"),   QStringLiteral("checkbox"), QStringLiteral("radio"),
        QStringLiteral("groupbox"), QStringLiteral("label"),    QStringLiteral("icon"),
        QStringLiteral("edit"),     QStringLiteral("combobox"), QStringLiteral("listbox"),
        QStringLiteral("listview"), QStringLiteral("treeview"), QStringLiteral("trackbar"),
        QStringLiteral("spin"),
    };
    // Classes of our own keep their C++ name (CFSDStatic, CFSDComboBox, ...).
    return STANDARD.contains(cls) || IsCustomClassName(cls);
}

bool ReadControl(const QJsonValue& value, const QString& where, ControlTemplate& control,
                 ParseError& fault)
{
    // On any failure below, control may be partly filled; ParseDialog then discards the dialog
    // that contains it.
    if (!value.isObject()) {
        fault = {where, QStringLiteral("a control must be an object")};
        return false;
    }
    const QJsonObject object = value.toObject();
    if (!CheckKeys(object, {"id", "class", "text", "style", "rect"}, where, fault))
        return false;
    if (!ReadIntMember(object, QStringLiteral("id"), -1, MAX_ID, false, control.id, where, fault))
        return false;
    const QJsonValue cls = object.value(QStringLiteral("class"));
    // The class is required: an absent member is not a string and fails here. For a custom class
    // only the shape of the name is checked, not whether such a class exists.
    if (!cls.isString() || !IsKnownClass(cls.toString())) {
        fault = {where, QStringLiteral("\"class\" must name a standard control class or a "
                                       "class of ours (C followed by its name)")};
        return false;
    }
    control.cls = cls.toString();
    if (!ReadStringMember(object, QStringLiteral("text"), control.text, where, fault))
        return false;
    if (!ReadStyle(object, control.style, where, fault))
        return false;
    // The position may lie off the surface (a control parked out of sight); the size may not
    // be negative.
    int rect[4] = {};
    const QJsonArray r = object.value(QStringLiteral("rect")).toArray();
    // The size test comes before the element reads, and && stops at the first failure, so at(0) to
    // at(3) are reached only with four elements. [-500, 10, 0, 20] is accepted; [0, 0, -1, 20] is
    // refused.
    bool ok = object.value(QStringLiteral("rect")).isArray() && r.size() == 4 &&
              ReadInt(r.at(0), -MAX_COORD, MAX_COORD, rect[0]) &&
              ReadInt(r.at(1), -MAX_COORD, MAX_COORD, rect[1]) &&
              ReadInt(r.at(2), 0, MAX_COORD, rect[2]) && ReadInt(r.at(3), 0, MAX_COORD, rect[3]);
    if (!ok) {
        fault = {where, QStringLiteral("\"rect\" must be [x, y, width, height]: integers, "
                                       "width and height not negative")};
        return false;
    }
    control.rect = QRect(rect[0], rect[1], rect[2], rect[3]);
    return true;
}

// Declared ahead because the two menu readers call each other: an item with a pop-up reads a list,
// and a list reads its items.
bool ReadMenuItems(const QJsonValue& value, const QString& where, int depth,
                   QVector<MenuItem>& items, ParseError& fault);

bool ReadMenuItem(const QJsonValue& value, const QString& where, int depth, MenuItem& item,
                  ParseError& fault)
{
    if (!value.isObject()) {
        fault = {where, QStringLiteral("a menu item must be an object")};
        return false;
    }
    const QJsonObject object = value.toObject();
    if (!CheckKeys(object, {"id", "name", "text", "separator", "grayed", "checked", "popup"}, where,
                   fault))
        return false;
    if (!ReadBoolMember(object, QStringLiteral("separator"), item.separator, where, fault))
        return false;
    if (item.separator) {
        if (object.contains(QStringLiteral("id")) || object.contains(QStringLiteral("text")) ||
            object.contains(QStringLiteral("popup"))) {
            fault = {where, QStringLiteral("a separator has no id, text or pop-up")};
            return false;
        }
        return true;
    }
    if (!ReadStringMember(object, QStringLiteral("text"), item.text, where, fault) ||
        !ReadBoolMember(object, QStringLiteral("grayed"), item.grayed, where, fault) ||
        !ReadBoolMember(object, QStringLiteral("checked"), item.checked, where, fault))
        return false;
    if (item.text.isEmpty()) {
        fault = {where, QStringLiteral("\"text\" is missing or empty")};
        return false;
    }
    if (object.contains(QStringLiteral("popup"))) {
        if (object.contains(QStringLiteral("id"))) {
            fault = {where, QStringLiteral("a pop-up has no command id")};
            return false;
        }
        if (depth >= MAX_MENU_DEPTH) {
            fault = {where, QStringLiteral("pop-ups are nested too deeply")};
            return false;
        }
        return ReadMenuItems(object.value(QStringLiteral("popup")),
                             where + QStringLiteral(".popup"), depth + 1, item.popup, fault);
    }
    return ReadIntMember(object, QStringLiteral("id"), 1, MAX_ID, true, item.id, where, fault);
}

bool ReadMenuItems(const QJsonValue& value, const QString& where, int depth,
                   QVector<MenuItem>& items, ParseError& fault)
{
    // An empty pop-up has to be refused: MenuItem::IsPopup() tells a pop-up by its non-empty list,
    // so such an item would pass for a command with id 0.
    if (!value.isArray() || value.toArray().isEmpty()) {
        fault = {where, QStringLiteral("must be a non-empty array of menu items")};
        return false;
    }
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        MenuItem item;
        if (!ReadMenuItem(array.at(i), where + QStringLiteral("[%1]").arg(i), depth, item, fault))
            return false;
        items.append(std::move(item));
    }
    return true;
}

void Warn(const QString& path, const QString& error)
{
    // A bad resource is reported and then treated as absent; the program carries on with whatever
    // fallback the caller has.
    std::fprintf(stderr, "tavrel: resource %s ignored: %s\n", qPrintable(path), qPrintable(error));
}

}  // namespace

CResourceModule::CResourceModule(QString root) : m_root(std::move(root)) {}

std::shared_ptr<CResourceModule> CResourceModule::Builtin()
{
    // The static local is initialised once even when several threads arrive together, and each
    // caller shares the same module and so its caches.
    static const std::shared_ptr<CResourceModule> BUILTIN =
        std::make_shared<CResourceModule>(BuiltinResourceRoot());
    return BUILTIN;
}

std::optional<QString> CResourceModule::String(unsigned id) const
{
    // Held across both the loading and the lookup, so a second thread waits for the complete table
    // instead of seeing a half-filled one.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stringsLoaded)
        LoadStrings();
    auto it = m_strings.constFind(id);
    if (it == m_strings.constEnd())
        return std::nullopt;
    // Returned by value, so the caller's text does not depend on the table once the lock is
    // released.
    return *it;
}

QString CResourceModule::LoadString(unsigned id, const QString& fallback) const
{
    // The fallback is used only when the id is absent. An entry whose text is the empty string
    // counts as found and is returned as it is.
    return String(id).value_or(fallback);
}

// Every strings/*.json of the module, in name order, makes up its string table, so a table
// may be kept in several files. A file that does not parse is left out as a whole.
void CResourceModule::LoadStrings() const
{
    // Must be called with m_mutex held; the mutex is not recursive, so nothing here may call
    // String(). Setting the flag first means that a missing folder or a bad file is not tried
    // again: there is one attempt per module, and files changed later are not picked up.
    m_stringsLoaded = true;
    const QDir folder(m_root + QStringLiteral("/strings"));
    // The names are filtered here rather than by a name filter of the listing, which would
    // compile a regular expression for the wildcard.
    const QStringList names = folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            continue;
        const QString path = folder.filePath(name);
        const std::optional<QByteArray> data = ReadResourceFile(path);
        // Stands for the case where no data came back; ParseStrings replaces it with its own text
        // when it refuses the content.
        QString error = QStringLiteral("cannot be read");
        std::optional<QHash<unsigned, QString>> table;
        if (data)
            table = ParseStrings(*data, &error);
        if (!table) {
            Warn(path, error);
            continue;
        }
        // An id that is already present takes the new text, so the file later in name order wins:
        // if a.json and b.json both define 100, the text from b.json stands.
        m_strings.insert(*table);
    }
}

std::optional<DialogTemplate> CResourceModule::Dialog(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The cached value is itself an optional, so a hit may also mean that the dialog is known to
    // be unavailable.
    auto cached = m_dialogs.constFind(id);
    if (cached != m_dialogs.constEnd())
        return *cached;
    std::optional<DialogTemplate> result;
    const QString path = m_root + QStringLiteral("/dialogs/%1.json").arg(id);
    // An id outside 1 to 65535 never reaches the disk, since no valid template could carry it.
    if (id > 0 && id <= MAX_ID) {
        // No data, as for a missing file, is passed over without a warning; only a file that was
        // read and then refused is reported.
        if (const std::optional<QByteArray> data = ReadResourceFile(path)) {
            QString error;
            result = ParseDialog(*data, &error);
            // The id inside the file must agree with its name. If dialogs/12.json holds id 13, the
            // result is dropped, so a copied file whose id was not changed cannot pose as another
            // dialog.
            if (result && result->id != id) {
                error = QStringLiteral("the file holds dialog %1").arg(result->id);
                result.reset();
            }
            if (!result)
                Warn(path, error);
        }
    }
    // Failures are stored as well, so a missing or faulty dialog costs one look at the disk and at
    // most one warning.
    m_dialogs.insert(id, result);
    return result;
}

std::optional<MenuTemplate> CResourceModule::Menu(int id) const
{
    // One lock serves all three caches, so a first lookup that reads a file holds up other lookups
    // in the same module until it is done.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cached = m_menus.constFind(id);
    if (cached != m_menus.constEnd())
        return *cached;
    std::optional<MenuTemplate> result;
    const QString path = m_root + QStringLiteral("/menus/%1.json").arg(id);
    if (id > 0 && id <= MAX_ID) {
        if (const std::optional<QByteArray> data = ReadResourceFile(path)) {
            QString error;
            result = ParseMenu(*data, &error);
            // Same rule as for dialogs: the file name and the id inside must match, or the menu is
            // treated as unavailable.
            if (result && result->id != id) {
                error = QStringLiteral("the file holds menu %1").arg(result->id);
                result.reset();
            }
            if (!result)
                Warn(path, error);
        }
    }
    m_menus.insert(id, result);
    return result;
}

std::optional<DialogTemplate> CResourceModule::ParseDialog(const QByteArray& json, QString* error)
{
    ParseError fault;
    const std::optional<QJsonObject> object = ParseObject(json, fault);
    DialogTemplate dialog;
    int size[2] = {};
    bool ok = object.has_value();
    ok = ok && CheckKeys(*object, {"id", "name", "title", "size", "style", "menu", "controls"},
                         QString(), fault);
    ok = ok &&
         ReadIntMember(*object, QStringLiteral("id"), 1, MAX_ID, true, dialog.id, QString(), fault);
    ok = ok && ReadStringMember(*object, QStringLiteral("title"), dialog.title, QString(), fault);
    ok = ok &&
         ReadIntArray(*object, QStringLiteral("size"), 2, 1, MAX_COORD, size, QString(), fault);
    ok = ok && ReadStyle(*object, dialog.style, QString(), fault);
    ok = ok && ReadIntMember(*object, QStringLiteral("menu"), 0, MAX_ID, false, dialog.menuId,
                             QString(), fault);
    if (ok) {
        dialog.size = QSize(size[0], size[1]);
        const QJsonValue controls = object->value(QStringLiteral("controls"));
        if (!controls.isUndefined() && !controls.isArray()) {
            fault = {QString(), QStringLiteral("\"controls\" must be an array")};
            ok = false;
        }
        const QJsonArray array = controls.toArray();
        for (qsizetype i = 0; ok && i < array.size(); ++i) {
            ControlTemplate control;
            ok = ReadControl(array.at(i), QStringLiteral("controls[%1]").arg(i), control, fault);
            dialog.controls.append(std::move(control));
        }
    }
    if (!ok) {
        SetError(error, fault);
        return std::nullopt;
    }
    return dialog;
}

std::optional<MenuTemplate> CResourceModule::ParseMenu(const QByteArray& json, QString* error)
{
    ParseError fault;
    const std::optional<QJsonObject> object = ParseObject(json, fault);
    MenuTemplate menu;
    bool ok = object.has_value();
    ok = ok && CheckKeys(*object, {"id", "name", "items"}, QString(), fault);
    ok = ok &&
         ReadIntMember(*object, QStringLiteral("id"), 1, MAX_ID, true, menu.id, QString(), fault);
    ok = ok && ReadMenuItems(object->value(QStringLiteral("items")), QStringLiteral("items"), 0,
                             menu.items, fault);
    if (ok) {
        // The bar's own items are its keys: a separator there has nothing to stand between.
        for (qsizetype i = 0; ok && i < menu.items.size(); ++i) {
            if (menu.items.at(i).separator) {
                fault = {QStringLiteral("items[%1]").arg(i),
                         QStringLiteral("a menu bar item cannot be a separator")};
                ok = false;
            }
        }
    }
    if (!ok) {
        SetError(error, fault);
        return std::nullopt;
    }
    return menu;
}

std::optional<QHash<unsigned, QString>> CResourceModule::ParseStrings(const QByteArray& json,
                                                                      QString* error)
{
    ParseError fault;
    const std::optional<QJsonObject> object = ParseObject(json, fault);
    if (!object) {
        SetError(error, fault);
        return std::nullopt;
    }
    QHash<unsigned, QString> table;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')))
            continue;
        const bool keyOk = IsDecimalId(key) && key.toUInt() <= unsigned(MAX_ID);
        if (!keyOk) {
            SetError(
                error,
                {QStringLiteral("\"%1\"").arg(key),
                 QStringLiteral("a string id must be a decimal number from 0 to %1").arg(MAX_ID)});
            return std::nullopt;
        }
        // The program's own table names each string beside its text ({"name", "text"}), for
        // the header written from it; a language module may hold the bare text.
        const QJsonValue text =
            it.value().isObject() ? it.value().toObject().value(QLatin1String("text")) : it.value();
        const bool entryOk = !it.value().isObject() ||
                             (it.value().toObject().value(QLatin1String("name")).isString() &&
                              CheckKeys(it.value().toObject(), {"name", "text"}, key, fault));
        if (!entryOk || !text.isString()) {
            SetError(error, {QStringLiteral("\"%1\"").arg(key),
                             QStringLiteral("must be a string or {\"name\", \"text\"}")});
            return std::nullopt;
        }
        table.insert(key.toUInt(), text.toString());
    }
    return table;
}

namespace {

struct CurrentModule
{
    // Guards the two members below, not the contents of the modules, which have locks of their
    // own.
    std::mutex mutex;
    std::shared_ptr<CResourceModule> current;
    // Modules replaced by SetCurrent: kept so that references handed out stay valid.
    std::vector<std::shared_ptr<CResourceModule>> retired;
};

CurrentModule& Holder()
{
    // A static local rather than a global, so it exists by the first use even if that happens
    // while other globals are being initialised.
    static CurrentModule holder;
    return holder;
}

}  // namespace

CResourceModule& CResources::Current()
{
    CurrentModule& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    // The built-in module is chosen on the first request, so start-up code need not call
    // SetCurrent when no language module is wanted.
    if (!holder.current)
        holder.current = CResourceModule::Builtin();
    // The reference outlives the lock. That is sound because SetCurrent moves a replaced module to
    // the retired list instead of releasing it.
    return *holder.current;
}

void CResources::SetCurrent(std::shared_ptr<CResourceModule> module)
{
    CurrentModule& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    // Must happen before current is overwritten: this may be the last owner, and letting go of it
    // would destroy a module that other threads still use through Current().
    if (holder.current)
        holder.retired.push_back(holder.current);
    holder.current = module ? std::move(module) : CResourceModule::Builtin();
}

QString LoadResString(unsigned id, const QString& fallback)
{
    // The module is looked up afresh on each call, so texts loaded after SetCurrent come from the
    // new module, while texts already fetched stay as they are.
    return CResources::Current().LoadString(id, fallback);
}
