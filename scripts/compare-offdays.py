#!/usr/bin/python3
"""Compares the built-in 休/班 table (lunar/off_days_table.h) with the holiday data
of two Debian packages, downloaded (not installed) into a temporary folder:

- libkf5holidays5: the China file of KHolidays, which lists the days off and
  the weekend days worked of 2009;
- python3-workalendar: the data tables of workalendar/asia/china.py (2018-2023),
  read as literals; none of its code is run.

Run by hand from the top of the repository: ./scripts/compare-offdays.py
It prints every difference; the weekend days that the table counts into a
break (within its dates, or joined to it: "与周末连休") are listed apart, as
expected differences.
"""

import ast
import datetime as dt
import glob
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MONTHS = {m: i + 1 for i, m in enumerate(
    "january february march april may june july august september october november december".split())}


def table():
    """The table's days: {date: (kind, holiday)}."""
    text = open(os.path.join(TOP, "lunar", "off_days_table.h"), encoding="utf-8").read()
    days = {}
    for first, last, kind, holiday in re.findall(r'\{(\d{8}), (\d{8}), (Rest|Work), "([^"]*)"\}', text):
        day = dt.datetime.strptime(first, "%Y%m%d").date()
        while day <= dt.datetime.strptime(last, "%Y%m%d").date():
            days[day] = (kind, holiday)
            day += dt.timedelta(days=1)
    return days


def unpack(package, folder):
    subprocess.run(["apt-get", "download", package], cwd=folder, check=True, capture_output=True)
    deb = glob.glob(os.path.join(folder, package + "_*.deb"))[0]
    subprocess.run(["dpkg-deb", "-x", deb, os.path.join(folder, package)], check=True)
    return os.path.join(folder, package)


def kholidays(folder):
    """Days off and days worked of KHolidays' China file (held in the library's resources)."""
    library = glob.glob(os.path.join(unpack("libkf5holidays5", folder), "usr/lib/*/libKF5Holidays.so.5.*"))[0]
    data = open(library, "rb").read()
    start = data.find(b":: Country:  PR China")
    text = data[start:data.find(b":: Country:", start + 10)].decode("utf-8", "replace")
    rest, work = set(), set()
    for line in text.splitlines():
        dated = re.match(r'"[^"]*"\s+(public|civil)\s+on\s+(\d+)\s+(\w+)\s+(\d{4})(?:\s+length\s+(\d+)\s+days)?', line)
        yearly = re.match(r'"[^"]*"\s+public\s+on\s+(\w+)\s+(\d+)(?:\s+length\s+(\d+)\s+days)?\s*$', line)
        if dated:
            kind, day, month, year, length = dated.groups()
            first = dt.date(int(year), MONTHS[month], int(day))
            (rest if kind == "public" else work).update(
                first + dt.timedelta(days=n) for n in range(int(length or 1)))
        elif yearly:  # the fixed holidays, for the one year the file lists
            month, day, length = yearly.groups()
            first = dt.date(2009, MONTHS[month], int(day))
            rest.update(first + dt.timedelta(days=n) for n in range(int(length or 1)))
    return rest, work


def workalendar(folder):
    """Listed days off and days worked per year of workalendar's China data."""
    source = glob.glob(os.path.join(unpack("python3-workalendar", folder),
                                    "usr/lib/python3/dist-packages/workalendar/asia/china.py"))[0]
    values = {}
    for node in ast.parse(open(source, encoding="utf-8").read()).body:
        if isinstance(node, ast.Assign) and getattr(node.targets[0], "id", "") in ("holidays", "workdays"):
            values[node.targets[0].id] = ast.literal_eval(node.value)
    def days(name, year):
        return {dt.date(year, m, d) for spans in values[name][year].values() for m, d in spans}
    return {year: (days("holidays", year), days("workdays", year)) for year in values["workdays"]}


def main():
    ours = table()
    rest = {d for d, (k, _) in ours.items() if k == "Rest"}
    work = {d for d, (k, _) in ours.items() if k == "Work"}
    in_year = lambda days, year: {d for d in days if d.year == year}
    show = lambda days: ", ".join(f"{d} ({d:%a})" for d in sorted(days)) or "none"
    with tempfile.TemporaryDirectory() as folder:
        kh_rest, kh_work = kholidays(folder)
        print("KHolidays, 2009:")
        print("  days worked only there:", show(kh_work - in_year(work, 2009)))
        print("  days worked only here: ", show(in_year(work, 2009) - kh_work))
        print("  days off only there:   ", show(kh_rest - rest))
        extra = in_year(rest, 2009) - kh_rest
        print("  days off only here:    ", show({d for d in extra if d.weekday() < 5}))
        print("  weekend days of a break, listed only here:", show({d for d in extra if d.weekday() >= 5}))
        for year, (wa_rest, wa_work) in sorted(workalendar(folder).items()):
            print(f"workalendar, {year}:")
            print("  days worked only there:", show(wa_work - in_year(work, year)))
            print("  days worked only here: ", show(in_year(work, year) - wa_work))
            print("  listed days off missing here:", show(wa_rest - rest))
            # workalendar works out 元旦, 春节, 劳动节 and 国庆节 with code of its own, so
            # only the days it lists can be compared; the rest is shown for the eye.
            unlisted = sorted(d for d in in_year(rest, year) if d.weekday() < 5 and d not in wa_rest)
            print("  weekdays off here it does not list:", ", ".join(f"{d:%m-%d} {ours[d][1]}" for d in unlisted))
    return 0


if __name__ == "__main__":
    sys.exit(main())
