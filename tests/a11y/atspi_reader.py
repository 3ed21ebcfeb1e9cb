#!/usr/bin/python3
"""Reads the calendar program's tree on the desktop's accessibility bus (AT-SPI),
as a screen reader does, and drives it with the keyboard (xdotool).

usage: atspi_reader.py dump          prints the tree, the nodes by role
       atspi_reader.py check         the checks of a11y_e2e.sh; exit 1 on a failure

Expects the program running with the note of 2024-02-10 in its database.
"""
import collections
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = "Dorvel桌面日历"

failures = 0


def check(what, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok or not detail else f" ({detail})"), flush=True)
    if not ok:
        failures += 1
    return ok


def pump(seconds):
    """Lets events arrive for a while."""
    ctx = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.02)


def find_app(timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.name == APP_NAME and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def name_of(node):
    node.clear_cache()
    return node.name or ""


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def main_window(app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w.getState().contains(pyatspi.STATE_SHOWING) and name_of(w) == APP_NAME:
            return w
    return app.getChildAtIndex(0)


def dump(app):
    roles = collections.Counter()
    unnamed = collections.Counter()
    for depth, node in walk(app):
        role = node.getRoleName()
        name = name_of(node)
        roles[role] += 1
        if not name:
            unnamed[role] += 1
        extra = ""
        acts = actions_of(node)
        if acts:
            extra = "  [" + ", ".join(acts) + "]"
        print("  " * depth + f"{role}: {name!r}{extra}")
    print()
    print(f"{sum(roles.values())} nodes, {sum(unnamed.values())} unnamed")
    for role, n in roles.most_common():
        print(f"  {role}: {n} ({unnamed[role]} unnamed)")


def find(window, role=None, name=None):
    for _, node in walk(window):
        if (role is None or node.getRole() == role) and (name is None or name_of(node) == name):
            return node
    return None


class Focus:
    """The names of the nodes that took the focus, from the bus's events."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused",
                                               "object:state-changed:selected")

    def on_event(self, event):
        if event.detail1 == 1:
            self.events.append((event.type, name_of(event.source), event.source.getRole()))

    def take(self):
        got, self.events = self.events, []
        return got

    def focused(self):
        names = [name for kind, name, _ in self.events if kind.endswith("focused")]
        return names[-1] if names else None


def key(keys, seconds=0.6):
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)
    pump(seconds)


def focus_window():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Dorvel"],
                         capture_output=True, text=True).stdout.split()
    for wid in ids:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], capture_output=True)
    pump(0.5)


def cell_named(table, prefix):
    t = table.queryTable()
    for r in range(t.nRows):
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            if name_of(cell).startswith(prefix):
                return cell
    return None


def selected_cells(table):
    t = table.queryTable()
    found = []
    for r in range(t.nRows):
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            cell.clear_cache()
            if cell.getState().contains(pyatspi.STATE_SELECTED):
                found.append((name_of(cell), cell.getState().contains(pyatspi.STATE_FOCUSED)))
    return found


FEB10 = "2024年2月10日 星期六 农历正月初一 春节 休 有记事"
BUTTONS = ["最小化", "关闭", "插入对勾", "插入叉号", "插入日期", "字体颜色", "选项", "应用到桌面", "壁纸图片",
           "选择月份", "选择年份", "今天"]
# The tab order after the grid: the note, then round from the top of the window.
TAB_ORDER = ["记事", "最小化", "关闭", "插入对勾", "插入叉号", "插入日期", "字体颜色", "选项", "应用到桌面", "网页",
             "使用帮助", "壁纸图片", "选择月份", "月", "选择年份", "年", "今天"]
PAGE_LINK = "使用帮助"  # the one link of the local page


def check_month(window, focus):
    year = find(window, pyatspi.ROLE_SPIN_BUTTON, "年")
    month = find(window, pyatspi.ROLE_SPIN_BUTTON, "月")
    if not check("spin boxes named 年 and 月", year is not None and month is not None):
        return None
    year.queryValue().currentValue = 2024
    pump(0.5)
    month.queryValue().currentValue = 2
    pump(0.8)
    check("the spin boxes hold 2024 and 2",
          year.queryValue().currentValue == 2024 and month.queryValue().currentValue == 2,
          f"{year.queryValue().currentValue} {month.queryValue().currentValue}")
    table = find(window, pyatspi.ROLE_TABLE)
    if not check("the calendar is a table", table is not None):
        return None
    check("the table is named for its month", name_of(table) == "2024年2月", name_of(table))
    t = table.queryTable()
    check("6 rows of 7 columns", (t.nRows, t.nColumns) == (6, 7), f"{t.nRows} x {t.nColumns}")

    days = {}
    columns = {}
    for r in range(t.nRows):
        for c in range(t.nColumns):
            name = name_of(t.getAccessibleAt(r, c))
            m = re.match(r"2024年2月(\d+)日 (星期.)", name)
            if m:
                days[int(m.group(1))] = name
                columns.setdefault(c, set()).add(m.group(2))
    check("every day of February 2024 is a named cell", sorted(days) == list(range(1, 30)), sorted(days))
    headers = [name_of(t.getColumnHeader(c)) for c in range(7)]
    check("the column headers are the weekdays of their cells",
          all(columns.get(c) == {headers[c]} for c in range(7)), f"{headers} {columns}")
    check("the column descriptions too", [t.getColumnDescription(c) for c in range(7)] == headers)
    check("the 10th reads as a person says it", days.get(10) == FEB10, days.get(10))
    check("the break is 休 from the 10th to the 17th",
          all(days.get(d, "").endswith(("休", "休 有记事")) for d in range(10, 18)),
          [days.get(d) for d in range(10, 18)])
    check("the Sunday worked, the 4th, is 班", days.get(4, "").endswith("班"), days.get(4))
    check("雨水 on the 19th", "雨水" in days.get(19, ""), days.get(19))
    check("the Lantern Festival on the 24th", "元宵节" in days.get(24, ""), days.get(24))
    check("only the day with the note has the mark",
          [d for d, n in days.items() if n.endswith("有记事")] == [10])
    others = [name_of(t.getAccessibleAt(5, c)) for c in range(4, 7)]
    # The selected day is today's day of the month (at most the 29th): its sign.
    check("the information cells read the constellation and the year", others[0] in ("宝瓶", "双鱼")
          and others[2] == "龙年" and others[1] == "甲辰", others)
    check("the first row's header is its week number", t.getRowDescription(0) == "第5周"
          and name_of(t.getRowHeader(0)) == "第5周", t.getRowDescription(0))
    return table


def check_arrows(window, table, focus):
    table.queryComponent().grabFocus()
    pump(0.5)
    steps = [("Home", "2024年2月1日"), ("Right", "2024年2月2日"), ("Down", "2024年2月9日"),
             ("End", "2024年2月29日"), ("Page_Down", "2024年3月29日"), ("Page_Up", "2024年2月29日"),
             ("Home", "2024年2月1日")]
    for keys, prefix in steps:
        focus.take()
        key(keys)
        got = focus.focused() or ""
        sel = selected_cells(table)
        check(f"{keys}: the focus event names {prefix}", got.startswith(prefix + " "), got)
        check(f"{keys}: that cell alone is selected and focused",
              len(sel) == 1 and sel[0][0].startswith(prefix + " ") and sel[0][1], sel)
    # The arrows keep to the row: down a week to the 8th, then right.
    for keys in ("Down", "Right", "Right"):
        key(keys, 0.3)
    pump(0.5)
    check("moved to the 10th, its cell is selected", selected_cells(table) == [(FEB10, True)],
          selected_cells(table))
    note = find(window, name="记事")
    if check("the note is named 记事", note is not None):
        check("the note is an editor", note.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), note.getRoleName())
        note.clear_cache()
        check("its description names the day", (note.description or "").startswith("2024年2月10日 星期六"),
              note.description)
    focus.take()
    key("Return")
    check("Enter in the grid goes into the note", focus.focused() == "记事", focus.focused())
    return note


def check_buttons(window, note):
    for name in BUTTONS:
        node = find(window, name=name)
        if not check(f"button {name} is there", node is not None):
            continue
        acts = actions_of(node)
        check(f"{name} is a button with a press action",
              node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LINK, pyatspi.ROLE_TOGGLE_BUTTON)
              and ("Press" in acts or "ShowMenu" in acts), f"{node.getRoleName()} {acts}")
    page = find(window, name="网页")
    links = [page.getChildAtIndex(i) for i in range(page.childCount)] if page is not None else []
    check("the web panel's page is a document whose link is a link",
          page is not None and page.getRole() == pyatspi.ROLE_DOCUMENT_FRAME
          and [(name_of(l), l.getRole(), actions_of(l)) for l in links]
          == [(PAGE_LINK, pyatspi.ROLE_LINK, ["Press"])],
          page and [(name_of(l), l.getRoleName(), actions_of(l)) for l in links])
    gou = find(window, name="插入对勾")
    if gou is not None and note is not None:
        act = gou.queryAction()
        act.doAction(list(actions_of(gou)).index("Press"))
        pump(0.8)
        text = note.queryText()
        check("pressing 插入对勾 puts √ into the note", "√" in text.getText(0, -1), text.getText(0, -1))


def window_named(app, title, timeout=5):
    end = time.time() + timeout
    while time.time() < end:
        pump(0.2)
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and name_of(w) == title and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
    return None


def press(node):
    node.queryAction().doAction(actions_of(node).index("Press"))
    pump(0.8)


def check_dialogs(app, window):
    """The background list window and the confirmation box, opened and closed
    through the bus."""
    press(find(window, name="壁纸图片"))
    pictures = window_named(app, "背景图片选择")
    if check("壁纸图片 opens the background list window", pictures is not None):
        for name in ("移除", "添加", "确定", "关闭"):
            node = find(pictures, name=name)
            check(f"the list window's {name} is a button with a press action",
                  node is not None and "Press" in actions_of(node), node and actions_of(node))
        check("its list is named", find(pictures, name="壁纸图片") is not None)
        press(find(pictures, name="关闭"))
        check("its 关闭 closes it", window_named(app, "背景图片选择", 1) is None)
    press(find(window, name="应用到桌面"))
    box = window_named(app, "更换壁纸")
    if check("应用到桌面 asks in the confirmation box", box is not None):
        for name in ("确定", "取消", "关闭"):
            node = find(box, name=name)
            check(f"the box's {name} is a button with a press action",
                  node is not None and "Press" in actions_of(node), node and actions_of(node))
        check("the box asks its question", find(box, name="您确定要更换壁纸？") is not None)
        press(find(box, name="取消"))
        check("取消 closes it", window_named(app, "更换壁纸", 1) is None)


def tab_round(table, focus, keys, note_keys):
    """The names that take the focus from the grid round to the grid; in the
    note note_keys move on."""
    table.queryComponent().grabFocus()
    pump(0.5)
    seen = []
    for _ in range(40):
        focus.take()
        key(note_keys if seen and seen[-1] == "记事" else keys, 0.4)
        name = focus.focused()
        if name is None:
            continue  # moved within the page
        if name.startswith("2024年"):
            break
        if not seen or seen[-1] != name:
            seen.append(name)
    return seen


def check_tab_order(table, focus):
    seen = tab_round(table, focus, "Tab", "ctrl+Tab")
    check("Tab goes from the grid round to the grid in reading order", seen == TAB_ORDER, seen)
    back = tab_round(table, focus, "shift+Tab", "ctrl+shift+Tab")
    # Backwards the page's link may be met before or after the page itself.
    check("Shift+Tab goes the other way round",
          [n for n in back if n != PAGE_LINK] == [n for n in reversed(TAB_ORDER) if n != PAGE_LINK], back)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "dump"
    app = find_app()
    if app is None:
        print("FAILED: the program did not appear on the accessibility bus")
        return 1
    window = main_window(app)
    if mode == "dump":
        dump(app)
        return 0
    focus = Focus()
    focus_window()
    table = check_month(window, focus)
    if table is None:
        return 1
    note = check_arrows(window, table, focus)
    check_buttons(window, note)
    check_tab_order(table, focus)
    check_dialogs(app, window)
    if mode == "check-and-dump":
        dump(app)
    # The close button, pressed as a screen reader presses it, ends the program.
    close = find(window, name="关闭")
    close.queryAction().doAction(actions_of(close).index("Press"))
    pump(0.5)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
