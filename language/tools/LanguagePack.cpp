// SPDX-License-Identifier: GPL-3.0-or-later
// tavrel-langpack: makes the resource data of a language module from the program's own
// resources and a translation folder.
//
//   tavrel-langpack BASE TRANSLATION OUT
//
// BASE is the program's resource folder (strings/*.json, dialogs/<id>.json, menus/<id>.json).
// TRANSLATION holds module.json (id, name, code) and any of:
//   strings.json  {"<string id>": "text", ...}
//   dialogs.json  {"<dialog id>": {"title": "...", "size": [w, h],
//                                  "controls": {"<control id>" or "@<English text>":
//                                               {"text": "...", "rect": [x, y, w, h]}}}}
//   menus.json    {"<menu id>": {"<command id>" or "@<English text>": "text"}}
// OUT receives strings/<code>.json with every string (translated or English), and every
// dialog and menu of BASE with the translated texts put in. A key that names nothing in
// BASE is an error, so a translation never silently drifts from the program. What is left
// in English is counted on standard output.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

// The one stream over stderr, built at the first call and kept until the process ends. What main
// writes to it may stay buffered until then, when the destructor of the static writes it out.
QTextStream& Err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Thrown by value from every step that refuses its input or output, and caught only in main, which
// prints the text and ends with code 1. Files written before the throw stay in the output folder.
struct Failure
{
    QString text;
};

// Reads a whole file as one JSON object or throws. The optional flag excuses only a file that does
// not exist, which gives an empty object; one that is there but unreadable or malformed still
// throws.
QJsonObject ReadObject(const QString& path, bool optional = false)
{
    QFile file(path);
    if (!file.exists() && optional)
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{path + QLatin1String(": cannot be read")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw Failure{path + QLatin1String(": ") + error.errorString() + QLatin1String(" at ") +
                      QString::number(error.offset)};
    // An array at the top level is valid JSON but is refused, because the callers look everything
    // up by key.
    if (!document.isObject())
        throw Failure{path + QLatin1String(": not a JSON object")};
    return document.object();
}

// Creates the folders on the way to path, then writes the object. QJsonObject keeps its keys
// sorted, so equal content gives equal bytes and the comparison with the old file can be made on
// the raw data.
void Write(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Unchanged output keeps its time, so the module is not rebuilt for nothing.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return;
    existing.close();
    QFile file(path);
    // Fewer bytes taken than data holds is a failure just like a file that does not open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw Failure{path + QLatin1String(": cannot be written")};
}

// Keys with a leading underscore are skipped in the string tables and at the top level of
// dialogs.json and menus.json. Keys inside one dialog's controls or one menu are not tested with
// this, so each of those has to name an element.
bool IsNote(const QString& key)
{
    return key.startsWith(QLatin1Char('_'));
}

// main keeps two of these: one whose string fields PackStrings fills, and one whose text fields
// PackDialogs and PackMenus add up together. The "Left" fields count what is still English.
struct Counts
{
    int strings = 0;
    int stringsLeft = 0;
    int texts = 0;
    int textsLeft = 0;
};

// Works in two passes: the English strings of all base tables are merged into one object, then the
// translated ones replace them. Whatever the translation leaves out therefore stays in the module
// in English.
void PackStrings(const QString& base, const QString& translation, const QString& out,
                 const QString& code, Counts& counts)
{
    QJsonObject merged;
    // The tables are read in name order, and insert replaces a value already there, so when two
    // tables hold the same id the later file wins.
    const QStringList files = QDir(base + QLatin1String("/strings"))
                                  .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QJsonObject table = ReadObject(base + QLatin1String("/strings/") + file);
        for (auto it = table.begin(); it != table.end(); ++it) {
            // The program's table holds {"name", "text"}; the module needs the text only.
            if (!IsNote(it.key()))
                merged.insert(it.key(), it.value().isObject()
                                            ? it.value().toObject().value(QLatin1String("text"))
                                            : it.value());
        }
    }
    const QString path = translation + QLatin1String("/strings.json");
    const QJsonObject translated = ReadObject(path, true);
    for (auto it = translated.begin(); it != translated.end(); ++it) {
        if (IsNote(it.key()))
            continue;
        // Must be tested before the insert below, which would otherwise add the unknown id to the
        // module without a word.
        if (!merged.contains(it.key()))
            throw Failure{path + QLatin1String(": the program has no string ") + it.key()};
        if (!it.value().isString())
            throw Failure{path + QLatin1String(": string ") + it.key() +
                          QLatin1String(" is not a text")};
        merged.insert(it.key(), it.value());
    }
    counts.strings = int(merged.size());
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        const QString text = it.value().toString();
        // The test is on the key, so a translation equal to the English text counts as done. With
        // "OK", "00:00" and "Cancel" in the tables and only "Cancel" translated, strings is 3 and
        // stringsLeft is 1, since "00:00" has no letter.
        if (!translated.contains(it.key()) &&
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            ++counts.stringsLeft;
    }
    Write(out + QLatin1String("/strings/") + code + QLatin1String(".json"), merged);
}

// Whether key ("1046" or "@Edit Display Format") names the element.
bool Names(const QString& key, const QJsonObject& element)
{
    // The text after the sign has to equal the element's whole text, case included.
    if (key.startsWith(QLatin1Char('@')))
        return element.value(QLatin1String("text")).toString() == key.mid(1);
    bool number = false;
    const int id = key.toInt(&number);
    // An element without an "id" reads as 0 here, so a key "0" would match all of those if 0 were
    // not refused. Elements with id 0 or -1 can still be named by their text.
    return number && id != -1 && id != 0 && element.value(QLatin1String("id")).toInt() == id;
}

// Whether an element's text is words a translator has to see: digits, signs and samples
// such as "00:00" stay as they are.
bool HasText(const QJsonObject& element)
{
    const QString text = element.value(QLatin1String("text")).toString();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Returns the value as an array once it is known to hold exactly four numbers. A value that is no
// array converts to an empty one and fails the size test. The where text opens the message, so the
// translator sees which dialog is meant.
QJsonArray Rect(const QJsonValue& value, const QString& where)
{
    const QJsonArray rect = value.toArray();
    if (rect.size() != 4)
        throw Failure{where + QLatin1String(": a rect has four numbers")};
    for (const QJsonValue& number : rect) {
        if (!number.isDouble())
            throw Failure{where + QLatin1String(": a rect has four numbers")};
    }
    return rect;
}

// Goes through the dialogs of the base folder, not those of the translation, so a dialog the
// translation does not mention is still written, in English. Keys of the translation that were
// never used are reported at the end.
void PackDialogs(const QString& base, const QString& translation, const QString& out,
                 Counts& counts)
{
    const QString path = translation + QLatin1String("/dialogs.json");
    const QJsonObject translated = ReadObject(path, true);
    const QDir dir(base + QLatin1String("/dialogs"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QStringList used;
    for (const QString& file : files) {
        QJsonObject dialog = ReadObject(dir.filePath(file));
        const QString id = QFileInfo(file).baseName();
        // A dialog without an entry gives an empty object here, so each contains() below is false
        // and the dialog keeps its own values.
        const QJsonObject change = translated.value(id).toObject();
        const QString where = path + QLatin1String(": dialog ") + id;
        if (translated.contains(id))
            used << id;
        // The title counts as one text for every dialog, whatever it holds.
        ++counts.texts;
        if (change.contains(QLatin1String("title")))
            dialog.insert(QLatin1String("title"), change.value(QLatin1String("title")));
        else
            ++counts.textsLeft;
        if (change.contains(QLatin1String("size")))
            dialog.insert(QLatin1String("size"), change.value(QLatin1String("size")));

        QJsonArray controls = dialog.value(QLatin1String("controls")).toArray();
        const QJsonObject controlChanges = change.value(QLatin1String("controls")).toObject();
        QStringList matched;
        for (int i = 0; i < controls.size(); ++i) {
            // A working copy: controls[i] keeps the English text until the copy is stored back at
            // the end of the round.
            QJsonObject control = controls[i].toObject();
            bool translatedText = false;
            // Each key is tried on each control, so a single "@OK" key can change several controls
            // that read "OK".
            for (auto it = controlChanges.begin(); it != controlChanges.end(); ++it) {
                if (!Names(it.key(), control))
                    continue;
                matched << it.key();
                const QJsonObject edit = it.value().toObject();
                if (edit.contains(QLatin1String("text"))) {
                    control.insert(QLatin1String("text"), edit.value(QLatin1String("text")));
                    // Set only by a "text" entry. A key that merely moves the control with "rect"
                    // leaves its text counted as English.
                    translatedText = true;
                }
                if (edit.contains(QLatin1String("rect")))
                    control.insert(QLatin1String("rect"),
                                   Rect(edit.value(QLatin1String("rect")), where));
            }
            // Asks the untouched element, not the edited copy, so the total depends on the English
            // texts alone and comes out the same for every language.
            if (HasText(controls[i].toObject())) {
                ++counts.texts;
                if (!translatedText)
                    ++counts.textsLeft;
            }
            controls[i] = control;
        }
        // Can be checked only after all controls were tried, as a key may match the last one. It
        // runs before Write, so a dialog with a wrong key is not written.
        for (auto it = controlChanges.begin(); it != controlChanges.end(); ++it) {
            if (!matched.contains(it.key()))
                throw Failure{where + QLatin1String(" has no control ") + it.key()};
        }
        // The array taken out above is a copy, so the edits reach the dialog only by putting it
        // back.
        dialog.insert(QLatin1String("controls"), controls);
        Write(out + QLatin1String("/dialogs/") + file, dialog);
    }
    // Runs after the loop because used is complete only then; the dialogs themselves have been
    // written by this time.
    for (auto it = translated.begin(); it != translated.end(); ++it) {
        if (!IsNote(it.key()) && !used.contains(it.key()))
            throw Failure{path + QLatin1String(": the program has no dialog ") + it.key()};
    }
}

// Puts the texts of change into the items of a menu and its pop-ups.
void TranslateItems(QJsonArray& items, const QJsonObject& change, QStringList& matched,
                    Counts& counts)
{
    // The change object is flat: the same keys are tried at every depth of the menu, and matched
    // gathers hits from all levels, so a key found only in a nested pop-up still counts as used.
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items[i].toObject();
        bool translatedText = false;
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (Names(it.key(), item)) {
                matched << it.key();
                item.insert(QLatin1String("text"), it.value());
                translatedText = true;
            }
        }
        if (HasText(items[i].toObject())) {
            ++counts.texts;
            if (!translatedText)
                ++counts.textsLeft;
        }
        // The pop-up's items are a copy, translated by recursion and then put back. The text of
        // the item that opens the pop-up was handled above like any other.
        if (item.contains(QLatin1String("popup"))) {
            QJsonArray popup = item.value(QLatin1String("popup")).toArray();
            TranslateItems(popup, change, matched, counts);
            item.insert(QLatin1String("popup"), popup);
        }
        items[i] = item;
    }
}

// Follows the same course as PackDialogs, with TranslateItems doing the walk through the nested
// items, and adds to the same counts.
void PackMenus(const QString& base, const QString& translation, const QString& out, Counts& counts)
{
    const QString path = translation + QLatin1String("/menus.json");
    const QJsonObject translated = ReadObject(path, true);
    const QDir dir(base + QLatin1String("/menus"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QStringList used;
    for (const QString& file : files) {
        QJsonObject menu = ReadObject(dir.filePath(file));
        const QString id = QFileInfo(file).baseName();
        if (translated.contains(id))
            used << id;
        const QJsonObject change = translated.value(id).toObject();
        QJsonArray items = menu.value(QLatin1String("items")).toArray();
        QStringList matched;
        TranslateItems(items, change, matched, counts);
        // matched is complete only once TranslateItems has walked the whole tree, so an unknown
        // key is found here and stops this menu from being written.
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (!matched.contains(it.key()))
                throw Failure{path + QLatin1String(": menu ") + id +
                              QLatin1String(" has no item ") + it.key()};
        }
        menu.insert(QLatin1String("items"), items);
        Write(out + QLatin1String("/menus/") + file, menu);
    }
    for (auto it = translated.begin(); it != translated.end(); ++it) {
        if (!IsNote(it.key()) && !used.contains(it.key()))
            throw Failure{path + QLatin1String(": the program has no menu ") + it.key()};
    }
}

}  // namespace

// Exit codes: 0 when everything was packed, 1 when a step threw a Failure, 2 when the arguments
// are wrong.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Four, because the program's own name is the first argument.
    if (arguments.size() != 4) {
        Err() << "usage: tavrel-langpack BASE TRANSLATION OUT\n";
        return 2;
    }
    const QString base = arguments[1];
    const QString translation = arguments[2];
    const QString out = arguments[3];
    try {
        const QJsonObject module = ReadObject(translation + QLatin1String("/module.json"));
        const QString code = module.value(QLatin1String("code")).toString();
        // The code becomes a file name, as "de" gives strings/de.json, so a slash in it would lead
        // into another folder. A code that is not a string reads as empty and is refused too.
        if (code.isEmpty() || code.contains(QLatin1Char('/')))
            throw Failure{translation + QLatin1String("/module.json: \"code\" is missing")};
        Counts strings, texts;
        PackStrings(base, translation, out, code, strings);
        PackDialogs(base, translation, out, texts);
        PackMenus(base, translation, out, texts);
        // Reached only when all three steps passed. A line reads like "de: 12 of 900 strings and 3
        // of 400 dialog and menu texts left in English".
        QTextStream(stdout) << code << ": " << strings.stringsLeft << " of " << strings.strings
                            << " strings and " << texts.textsLeft << " of " << texts.texts
                            << " dialog and menu texts left in English\n";
    } catch (const Failure& failure) {
        Err() << "tavrel-langpack: " << failure.text << "\n";
        return 1;
    }
    return 0;
}
