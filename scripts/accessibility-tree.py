#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks what a screen reader finds of Tavrel: the real program on a private X server (Xvfb)
with Qt's AT-SPI bridge on, an accessibility bus of at-spi2-core's bus launcher on a private
session bus, and the AT-SPI bindings (python3-gi, gir1.2-atspi-2.0). Each view is one run of
the program with the screenshot steps that open it (app/PanelScreenshot.h).

    scripts/accessibility-tree.py BUILD [--print] [--only NAME...]

Prints the tree of each view as roles and names (with --print) and fails on a focusable
control without a name, two siblings of the same name, or a name with "&" or a line break.
Exit status 0 when every view passed, 1 otherwise, 77 when a part it needs is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_support  # noqa: E402

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError):
    print("accessibility-tree: no AT-SPI bindings (python3-gi, gir1.2-atspi-2.0)")
    sys.exit(77)

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The views, by the steps that open them: every panel and every dialog of the main menu.
VIEWS = [
    ("simple", "1006,1012"),
    ("simple-counting", "1006,1004"),
    ("tenkey", "panel:tenkey,1014"),
    ("custom-alarm", "panel:custom"),
    ("alarm-clock", "panel:alarm"),
    ("fullscreen", "1006,1004,1029"),
    ("general", "cmd:32836"),
    ("times", "cmd:32954"),
    ("format", "cmd:32822"),
    ("today", "dialog:32839"),
    ("pattern", "cmd:32799"),
    ("devices", "cmd:32957"),
    ("language", "cmd:32968"),
    ("display", "cmd:32820"),
    ("color-chooser", "cmd:32820,1048"),
    ("font-chooser", "cmd:32820,1051"),
    ("end-action", "cmd:32837"),
    ("snooze", "cmd:32953"),
    ("about", "cmd:57664"),
    ("sound-select", "cmd:32837,1108"),
    ("file-chooser", "cmd:32837,1108,1087"),
    ("tenkey-landscape", "panel:tenkey,size:800x480"),
]

# Roles whose objects a user moves the focus to and so must find by name. A list's or a
# tree's items are named by their text; a text field by its label is not required of the
# bridge, so it is left out.
SKIPPED_ROLES = {Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.SCROLL_BAR,
                 Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.UNKNOWN}


def role_name(node):
    try:
        return node.get_role_name()
    except Exception:  # an object that went away
        return "?"


def label_of(node):
    """The name of the label a control is labelled by, or None."""
    try:
        for relation in node.get_relation_set() or []:
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                target = relation.get_target(0)
                if target is not None:
                    return target.get_name() or ""
    except Exception:
        pass
    return None


def sibling_name(node):
    """The name a control is told apart from its siblings by."""
    return node.get_name() or ""


def walk(node, depth, lines, faults, path):
    try:
        name = node.get_name() or ""
        role = node.get_role()
        states = node.get_state_set()
    except Exception:
        return
    showing = states.contains(Atspi.StateType.SHOWING)
    focusable = states.contains(Atspi.StateType.FOCUSABLE)
    where = path + [f"{role_name(node)} '{name}'"]
    if showing:
        flags = " focusable" if focusable else ""
        label = label_of(node)
        if label is not None:
            flags += f" (labelled '{label}')"
        lines.append(f"{'  ' * depth}{role_name(node)} '{name}'{flags}")
        if focusable and not name and role not in SKIPPED_ROLES:
            faults.append("unnamed: " + " > ".join(where))
        if "&" in name.replace("&&", "") or "\n" in name or "\r" in name:
            faults.append("bad name: " + " > ".join(where))
    seen = {}
    try:
        count = node.get_child_count()
    except Exception:
        count = 0
    for index in range(min(count, 400)):
        try:
            child = node.get_child_at_index(index)
        except Exception:
            continue
        if child is None:
            continue
        try:
            child_name = sibling_name(child)
            child_showing = child.get_state_set().contains(Atspi.StateType.SHOWING)
        except Exception:
            continue
        if child_name and child_showing and role_name(child) not in ("table cell", "list item",
                                                                     "tree item"):
            key = (role_name(child), child_name)
            if key in seen:
                faults.append(f"duplicate: {' > '.join(where)} > {key[0]} '{child_name}'")
            seen[key] = True
        walk(child, depth + 1, lines, faults, where)


def find_app(name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and (app.get_name() or "").lower() == name:
                if app.get_child_count() > 0:
                    return app
        time.sleep(0.2)
    return None


def tree_of(app):
    """The tree once it holds still: the steps open their dialog after the first panel."""
    last = None
    for _ in range(40):
        lines, faults = [], []
        walk(app, 0, lines, faults, [])
        if lines == last:
            return lines, faults
        last = lines
        time.sleep(0.3)
    return lines, faults


def run_view(build, name, steps, size, home):
    env = measure_support.program_env(home, "xcb")
    env.update({"DISPLAY": os.environ["DISPLAY"], "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "TAVREL_SCREENSHOT": os.path.join(home, "view.png"),
                "TAVREL_SCREENSHOT_SIZE": size,
                "TAVREL_SCREENSHOT_STEPS": steps + ",wait:60000"})
    program = subprocess.Popen([os.path.join(build, "tavrel")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        app = find_app("tavrel", 30)
        if app is None:
            return None, ["the program did not come on the accessibility bus"]
        # The steps open their dialogs one after the other once the first panel is up.
        time.sleep(0.5 + 0.5 * steps.count(","))
        return tree_of(app)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--print", action="store_true", dest="show")
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--size", default="480x800")
    args = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            print(f"accessibility-tree: no {tool}")
            return 77
    if not os.path.exists(LAUNCHER):
        print("accessibility-tree: no at-spi2-core bus launcher")
        return 77

    root = tempfile.mkdtemp(prefix="tavrel-a11y-")
    processes = []
    try:
        env = dict(os.environ)
        bus = measure_support.start_bus(root, env)
        processes.append(bus)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        # Never the user's own display: the program runs on the private server or not at all.
        os.environ.pop("DISPLAY", None)
        processes.append(measure_support.start_xvfb(os.environ, "1280x1024"))
        if not os.environ.get("DISPLAY"):
            print("accessibility-tree: Xvfb did not start")
            return 77
        launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(launcher)
        time.sleep(0.5)
        # The accessibility bus is found through the session bus, as the bridge finds it.
        Atspi.init()
        failed = 0
        for name, steps in VIEWS:
            if args.only and name not in args.only:
                continue
            home = os.path.join(root, name)
            os.makedirs(home)
            lines, faults = run_view(args.build, name, steps, args.size, home)
            if args.show and lines:
                print(f"== {name} ({steps})")
                print("\n".join(lines))
            for fault in faults:
                print(f"{name}: {fault}")
            print(f"{name}: {'FAILED' if faults else 'passed'}")
            failed += bool(faults)
        print(f"{len([v for v in VIEWS if not args.only or v[0] in args.only]) - failed} passed, "
              f"{failed} failed")
        return 1 if failed else 0
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
