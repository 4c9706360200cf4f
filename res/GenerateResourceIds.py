# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes res/ResourceIds.h, the one declaration of every string, dialog, menu and command id.

    GenerateResourceIds.py RES_FOLDER OUTPUT_HEADER

The names live in the resource data beside their numbers: a string table entry is
{"name": "IDS_...", "text": "..."}, a dialog template and a menu carry "name" ("IDD_...",
"IDR_..."), and every command item of a menu carries the name of its command ("ID_...").
The data is refused, and the header not written, when a name is malformed or missing, when
one name stands for two numbers, or when two names share a number. Command ids are the one
exception to the last rule, because a command id is only looked up within the menu that
holds it: two menus may give the same number to commands of their own (the file chooser's
Delete and the pattern editor's Add Alarm Point), but one menu never holds two names for
one number. The dialog results IDOK and IDCANCEL, which menus use as commands, are declared
by the dialog layer; the data names them but the header does not.
"""

import json
import os
import re
import sys

KINDS = {
    "string": ("IDS_", "unsigned"),
    "dialog": ("IDD_", "int"),
    "menu": ("IDR_", "int"),
    "command": ("ID_", "int"),
}
DIALOG_RESULTS = {"IDOK": 1, "IDCANCEL": 2}
NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")


class DataError(Exception):
    pass


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise DataError("%s: %s" % (path, e))


def json_files(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".json"))


class Names:
    """The names of one kind, with the checks that each name has one number and, unless
    the kind is scoped, each number one name."""

    def __init__(self, kind):
        self.kind = kind
        self.prefix = KINDS[kind][0]
        self.by_name = {}
        self.where = {}

    def add(self, name, number, where, scope=None, scopes=None):
        if not isinstance(name, str) or not NAME.match(name) or (
            not name.startswith(self.prefix) and name not in DIALOG_RESULTS
        ):
            raise DataError("%s: the %s id %s needs a name beginning with %s, not %r"
                            % (where, self.kind, number, self.prefix, name))
        if name in DIALOG_RESULTS:
            if self.kind != "command" or DIALOG_RESULTS[name] != number:
                raise DataError("%s: %s is the dialog result %d, not %s %s"
                                % (where, name, DIALOG_RESULTS[name], self.kind, number))
            return
        known = self.by_name.get(name)
        if known is not None and known != number:
            raise DataError("%s: %s is %s here but %s in %s"
                            % (where, name, number, known, self.where[name]))
        self.by_name[name] = number
        self.where.setdefault(name, where)
        if scopes is not None:
            held = scopes.setdefault(scope, {})
            other = held.get(number)
            if other is not None and other != name:
                raise DataError("%s: command %s is both %s and %s" % (where, number, other, name))
            held[number] = name

    def check_numbers(self):
        seen = {}
        for name, number in self.by_name.items():
            if number in seen:
                raise DataError("%s and %s share the %s id %s (%s, %s)"
                                % (seen[number], name, self.kind, number,
                                   self.where[seen[number]], self.where[name]))
            seen[number] = name


def read_strings(folder, names):
    for path in json_files(os.path.join(folder, "strings")):
        for key, value in read_json(path).items():
            if key.startswith("_"):
                continue
            where = "%s: string %s" % (os.path.basename(path), key)
            if not isinstance(value, dict):
                raise DataError("%s has no name: write {\"name\": \"IDS_...\", \"text\": ...}"
                                % where)
            if not key.isdigit():
                raise DataError("%s: a string id is a decimal number" % where)
            names.add(value.get("name"), int(key), where)


def read_items(items, names, where, scope, scopes):
    for item in items or []:
        if "popup" in item:
            read_items(item["popup"], names, where, scope, scopes)
        elif "id" in item:
            names.add(item.get("name"), item["id"], where, scope, scopes)


def read_data(folder):
    found = {kind: Names(kind) for kind in KINDS}
    read_strings(folder, found["string"])
    for path in json_files(os.path.join(folder, "dialogs")):
        data = read_json(path)
        found["dialog"].add(data.get("name"), data.get("id"), os.path.basename(path))
    scopes = {}
    for path in json_files(os.path.join(folder, "menus")):
        data = read_json(path)
        where = "menus/" + os.path.basename(path)
        found["menu"].add(data.get("name"), data.get("id"), where)
        read_items(data.get("items"), found["command"], where, data.get("id"), scopes)
    for kind in ("string", "dialog", "menu"):
        found[kind].check_numbers()
    every = {}
    for kind, names in found.items():
        for name in names.by_name:
            if name in every:
                raise DataError("%s is both a %s and a %s id" % (name, every[name], kind))
            every[name] = kind
    return found


def header(found):
    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// Written at build time by res/GenerateResourceIds.py from the names in res/: edit",
        "// the resource data, not this file.",
        "#pragma once",
    ]
    titles = {"string": "String table (strings/*.json)", "dialog": "Dialog templates (dialogs/)",
              "menu": "Menus (menus/)", "command": "Menu commands (the items of menus/)"}
    for kind, names in found.items():
        lines += ["", "// " + titles[kind] + "."]
        ctype = KINDS[kind][1]
        for name, number in sorted(names.by_name.items(), key=lambda p: (p[1], p[0])):
            lines.append("inline constexpr %s %s = %d;" % (ctype, name, number))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: GenerateResourceIds.py RES_FOLDER OUTPUT_HEADER\n")
        return 2
    try:
        text = header(read_data(argv[1]))
    except DataError as e:
        sys.stderr.write("GenerateResourceIds.py: %s\n" % e)
        return 1
    # An unchanged header is not rewritten, so that an edit of a text rebuilds nothing.
    try:
        with open(argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
