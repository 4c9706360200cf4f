// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to one of the resource loaders, as a language module's file would
// reach them: dialog templates, menus or the string table (TAVREL_FUZZ_DIALOG, _MENU or
// _STRINGS names which). Data that is refused must say why; data that is taken must hold
// the limits the loader promises and must come back the same when written out as JSON and
// read again, so that nothing accepted is half understood.
#include "platform/resource/ResourceModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Takes one input through parse, check, write and parse again for the single loader chosen at
// compile time. The entry point calls a CResourceModule parser and stops early on refused data.
// Accepted data goes through the Check functions first, because the JSON writers leave out fields
// that those checks have shown to be empty or zero. The Same functions then compare both parses
// field by field. A field added to a template therefore needs a place in its writer and its
// comparison, or its loss goes unnoticed.
constexpr int MAX_ID = 0xFFFF;
// Each build compiles only one loader's section, so this limit and the next are unused in some
// builds; the attribute keeps the compiler quiet about that.
[[maybe_unused]] constexpr int MAX_COORD = 32767;
[[maybe_unused]] constexpr int MAX_MENU_DEPTH = 8;

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG, and libFuzzer
// reports the abort as a crash on the current input.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

[[maybe_unused]] bool IsStyleWord(const QString& word)
{
    // Static, so the expression is compiled once and not for every word of every input. "a-1"
    // matches, while "A1" and "-a" do not.
    static const QRegularExpression WORD(QStringLiteral("^[a-z][a-z0-9-]*$"));
    return WORD.match(word).hasMatch();
}

#if defined(TAVREL_FUZZ_DIALOG)
QJsonArray Words(const QStringList& words)
{
    return QJsonArray::fromStringList(words);
}

// The member names and the order inside the rect and size arrays are the ones ParseDialog has to
// read back. Values such as a menu of 0 or a control id of -1 are written out too, so the parser
// must accept them when they are explicit.
QJsonObject DialogJson(const DialogTemplate& dialog)
{
    QJsonArray controls;
    for (const ControlTemplate& control : dialog.controls) {
        controls.append(QJsonObject{
            {QStringLiteral("id"), control.id},
            {QStringLiteral("class"), control.cls},
            {QStringLiteral("text"), control.text},
            {QStringLiteral("style"), Words(control.style)},
            {QStringLiteral("rect"), QJsonArray{control.rect.x(), control.rect.y(),
                                                control.rect.width(), control.rect.height()}},
        });
    }
    return QJsonObject{
        {QStringLiteral("id"), dialog.id},
        {QStringLiteral("title"), dialog.title},
        {QStringLiteral("size"), QJsonArray{dialog.size.width(), dialog.size.height()}},
        {QStringLiteral("style"), Words(dialog.style)},
        {QStringLiteral("menu"), dialog.menuId},
        {QStringLiteral("controls"), controls},
    };
}

bool SameDialog(const DialogTemplate& a, const DialogTemplate& b)
{
    // Comparing the control counts here is what lets the loop below index both lists with one
    // counter.
    if (a.id != b.id || a.title != b.title || a.size != b.size || a.style != b.style ||
        a.menuId != b.menuId || a.controls.size() != b.controls.size())
        return false;
    for (qsizetype i = 0; i < a.controls.size(); ++i) {
        const ControlTemplate& x = a.controls.at(i);
        const ControlTemplate& y = b.controls.at(i);
        if (x.id != y.id || x.cls != y.cls || x.text != y.text || x.style != y.style ||
            x.rect != y.rect)
            return false;
    }
    return true;
}

void CheckDialog(const DialogTemplate& dialog)
{
    Require(dialog.id >= 1 && dialog.id <= MAX_ID);
    Require(dialog.size.width() >= 1 && dialog.size.width() <= MAX_COORD);
    Require(dialog.size.height() >= 1 && dialog.size.height() <= MAX_COORD);
    Require(dialog.menuId >= 0 && dialog.menuId <= MAX_ID);
    for (const QString& word : dialog.style)
        Require(IsStyleWord(word));
    for (const ControlTemplate& control : dialog.controls) {
        Require(control.id >= -1 && control.id <= MAX_ID);
        Require(!control.cls.isEmpty());
        // A control may have zero width or height, unlike the dialog itself, which needs at least
        // 1 each way. Its position may be negative, down to -32767.
        Require(control.rect.width() >= 0 && control.rect.height() >= 0);
        Require(qAbs(control.rect.x()) <= MAX_COORD && qAbs(control.rect.y()) <= MAX_COORD);
        for (const QString& word : control.style)
            Require(IsStyleWord(word));
    }
}

#endif

#if defined(TAVREL_FUZZ_MENU)
QJsonArray ItemsJson(const QVector<MenuItem>& items)
{
    QJsonArray array;
    for (const MenuItem& item : items) {
        if (item.separator) {
            // Only the flag is written, since CheckItems has already required id 0, no text and no
            // popup. The grayed and checked flags are dropped here yet still compared by
            // SameItems, so a separator must parse with the same flags both times.
            array.append(QJsonObject{{QStringLiteral("separator"), true}});
            continue;
        }
        QJsonObject object{
            {QStringLiteral("text"), item.text},
            {QStringLiteral("grayed"), item.grayed},
            {QStringLiteral("checked"), item.checked},
        };
        // An item carries either a popup or an id. Leaving out a popup's id loses nothing, because
        // CheckItems requires it to be 0.
        if (item.IsPopup())
            object.insert(QStringLiteral("popup"), ItemsJson(item.popup));
        else
            object.insert(QStringLiteral("id"), item.id);
        array.append(object);
    }
    return array;
}

bool SameItems(const QVector<MenuItem>& a, const QVector<MenuItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const MenuItem& x = a.at(i);
        const MenuItem& y = b.at(i);
        // The recursion ends at items without a popup, where two empty lists compare equal.
        if (x.id != y.id || x.text != y.text || x.separator != y.separator ||
            x.grayed != y.grayed || x.checked != y.checked || !SameItems(x.popup, y.popup))
            return false;
    }
    return true;
}

void CheckItems(const QVector<MenuItem>& items, int depth)
{
    // Applies at each level, so a popup without items fails as well as an empty menu.
    Require(!items.isEmpty());
    // The top level counts as depth 0, so items may sit at depths 0 to 8, which makes nine levels
    // in all.
    Require(depth <= MAX_MENU_DEPTH);
    for (const MenuItem& item : items) {
        if (item.separator) {
            Require(item.id == 0 && item.text.isEmpty() && !item.IsPopup());
            continue;
        }
        Require(!item.text.isEmpty());
        if (item.IsPopup()) {
            Require(item.id == 0);
            CheckItems(item.popup, depth + 1);
        } else {
            Require(item.id >= 1 && item.id <= MAX_ID);
        }
    }
}

void CheckMenu(const MenuTemplate& menu)
{
    Require(menu.id >= 1 && menu.id <= MAX_ID);
    CheckItems(menu.items, 0);
    // Separators are refused only in the top level; CheckItems allows them there and inside
    // popups.
    for (const MenuItem& item : menu.items)
        Require(!item.separator);
}

#endif

QByteArray Written(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
#if defined(TAVREL_FUZZ_DIALOG)
    const std::optional<DialogTemplate> dialog = CResourceModule::ParseDialog(json, &error);
    // Works both ways: refused data must leave a message, and accepted data must leave none.
    Require(dialog.has_value() == error.isEmpty());
    if (!dialog)
        return 0;
    CheckDialog(*dialog);
    const std::optional<DialogTemplate> again =
        CResourceModule::ParseDialog(Written(DialogJson(*dialog)), &error);
    // The optional is tested first, so an empty second result fails the check instead of being
    // dereferenced.
    Require(again && SameDialog(*dialog, *again));
#elif defined(TAVREL_FUZZ_MENU)
    const std::optional<MenuTemplate> menu = CResourceModule::ParseMenu(json, &error);
    Require(menu.has_value() == error.isEmpty());
    if (!menu)
        return 0;
    CheckMenu(*menu);
    const QJsonObject written{{QStringLiteral("id"), menu->id},
                              {QStringLiteral("items"), ItemsJson(menu->items)}};
    const std::optional<MenuTemplate> again = CResourceModule::ParseMenu(Written(written), &error);
    // SameItems sees only the items, so the menu's own id is compared separately.
    Require(again && again->id == menu->id && SameItems(menu->items, again->items));
#elif defined(TAVREL_FUZZ_STRINGS)
    const std::optional<QHash<unsigned, QString>> table =
        CResourceModule::ParseStrings(json, &error);
    Require(table.has_value() == error.isEmpty());
    if (!table)
        return 0;
    QJsonObject written;
    // The hash's iteration order does not matter, as the JSON object is keyed by name and the
    // final comparison of the tables ignores order.
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        // Only the upper end needs a check, because the key is unsigned; 0 is allowed here, unlike
        // for dialog and menu ids.
        Require(it.key() <= unsigned(MAX_ID));
        written.insert(QString::number(it.key()), it.value());
    }
    const std::optional<QHash<unsigned, QString>> again =
        CResourceModule::ParseStrings(Written(written), &error);
    Require(again && *again == *table);
#else
#error "name the loader to fuzz"
#endif
    return 0;
}
