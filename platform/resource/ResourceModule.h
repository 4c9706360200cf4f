// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <mutex>
#include <optional>

// One control of a dialog template. Rectangles are in template units: a template is laid
// out on a surface of its own size and scaled to the window it fills.
struct ControlTemplate
{
    int id = -1;  // control id; -1 for a control that is never looked up
    QString cls;  // button, checkbox, radio, groupbox, label, icon, edit, combobox,
                  // listbox, listview, treeview, trackbar, spin, or a class of ours
                  // registered with the dialog builder (CFSDStatic, ...)
    QString text;
    QStringList style;  // style words: see DialogBuilder.h for the ones the builder knows
                        // and res/README.md for the whole vocabulary
    QRect rect;         // in template units
};

struct DialogTemplate
{
    int id = 0;
    QString title;
    QSize size;  // in template units
    QStringList style;
    int menuId = 0;  // soft-key menu bar shown with the dialog, 0 for none
    QVector<ControlTemplate> controls;
};

struct MenuItem
{
    int id = 0;  // command id; 0 for a pop-up or a separator
    QString text;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    QVector<MenuItem> popup;  // the items of a pop-up
    bool IsPopup() const { return !popup.isEmpty(); }
};

// A menu resource. For a soft-key bar, item 0 is the left key and item 1 the right key,
// each a command or a pop-up.
struct MenuTemplate
{
    int id = 0;
    QVector<MenuItem> items;
};

// A set of resource data: strings, dialog templates and menus by id, read from a folder
// that holds strings/<lang>.json, dialogs/<id>.json and menus/<id>.json (the program's own,
// compiled in under ":/res", or a language module's).
class CResourceModule
{
public:
    explicit CResourceModule(QString root);
    static std::shared_ptr<CResourceModule> Builtin();

    const QString& Root() const { return m_root; }

    std::optional<QString> String(unsigned id) const;
    // The string, or fallback when the module lacks it.
    QString LoadString(unsigned id, const QString& fallback = QString()) const;
    std::optional<DialogTemplate> Dialog(int id) const;
    std::optional<MenuTemplate> Menu(int id) const;

    // Parsers, public so that tests and language modules check their data. Each rejects
    // malformed data with a text that names the faulty member (error may be null).
    static std::optional<DialogTemplate> ParseDialog(const QByteArray& json, QString* error);
    static std::optional<MenuTemplate> ParseMenu(const QByteArray& json, QString* error);
    static std::optional<QHash<unsigned, QString>> ParseStrings(const QByteArray& json,
                                                                QString* error);

private:
    void LoadStrings() const;

    QString m_root;
    // Strings load on first use and parsed templates are kept, so the caches are filled
    // from const lookups; the mutex lets worker threads load texts too.
    mutable std::mutex m_mutex;
    mutable bool m_stringsLoaded = false;
    mutable QHash<unsigned, QString> m_strings;
    mutable QHash<int, std::optional<DialogTemplate>> m_dialogs;
    mutable QHash<int, std::optional<MenuTemplate>> m_menus;
};

// The current resource module of the program: the built-in one until a language module is
// chosen at start-up. Every text shown to the user is loaded from it. A module that is
// replaced stays alive until the program ends, so a reference taken from Current() earlier
// never dangles; SetCurrent(nullptr) returns to the built-in module.
class CResources
{
public:
    static CResourceModule& Current();
    static void SetCurrent(std::shared_ptr<CResourceModule> module);
};

// Shorthand for CResources::Current().LoadString(id, fallback).
QString LoadResString(unsigned id, const QString& fallback = QString());
