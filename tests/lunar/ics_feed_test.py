#!/usr/bin/python3
"""dorvel-lunar --ics read back with Debian's python3-icalendar."""

import collections
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import icalendar

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.environ.get("DORVEL_DIST_DIR", "."), "dorvel-lunar")


def feed(first, last, stamp=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    if stamp is not None:
        env["SOURCE_DATE_EPOCH"] = str(stamp)
    return subprocess.run([TOOL, "--ics", first, last], env=env, check=True, capture_output=True).stdout


class FeedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.raw = feed("2023-01-01", "2025-12-31")
        cls.calendar = icalendar.Calendar.from_ical(cls.raw)
        cls.events = list(cls.calendar.walk("VEVENT"))

    def test_lines_are_crlf_and_at_most_75_octets(self):
        self.assertTrue(self.raw.endswith(b"END:VCALENDAR\r\n"))
        lines = self.raw.split(b"\r\n")[:-1]
        self.assertTrue(all(b"\n" not in line and len(line) <= 75 for line in lines))
        self.raw.decode("utf-8")  # every folded character whole

    def test_calendar_and_events_carry_what_clients_need(self):
        self.assertEqual(self.calendar["VERSION"], "2.0")
        self.assertTrue(str(self.calendar["PRODID"]))
        for event in self.events:
            for name in ("UID", "DTSTAMP", "DTSTART", "DTEND", "SUMMARY"):
                self.assertIn(name, event)
            start, end = event.decoded("DTSTART"), event.decoded("DTEND")
            self.assertIs(type(start), datetime.date, "all-day events")
            self.assertEqual(end - start, datetime.timedelta(days=1))
            self.assertIsInstance(event.decoded("DTSTAMP"), datetime.datetime)

    def test_24_solar_terms_a_year(self):
        per_year = collections.Counter(
            e.decoded("DTSTART").year for e in self.events if str(e["CATEGORIES"].cats[0]) == "节气")
        self.assertEqual(per_year, {2023: 24, 2024: 24, 2025: 24})

    def test_festivals_and_days_off(self):
        by_day = collections.defaultdict(set)
        for event in self.events:
            by_day[event.decoded("DTSTART").isoformat()].add(str(event["SUMMARY"]))
        self.assertEqual(by_day["2024-02-04"], {"立春", "调休上班（春节）"})
        self.assertEqual(by_day["2024-02-09"], {"除夕"})
        self.assertEqual(by_day["2024-02-10"], {"春节", "放假（春节）"})
        self.assertEqual(by_day["2024-02-14"], {"情人节", "放假（春节）"})
        self.assertEqual(by_day["2025-10-06"], {"老人节", "中秋节", "放假（国庆节、中秋节）"})
        self.assertIn("母亲节", by_day["2024-05-12"])
        self.assertNotIn("2024-02-20", by_day)  # back at work, no festival, no term

    def test_uids_are_unique_and_stable(self):
        uids = [str(e["UID"]) for e in self.events]
        self.assertEqual(len(uids), len(set(uids)))
        again = icalendar.Calendar.from_ical(feed("2023-01-01", "2025-12-31", stamp=0))
        self.assertEqual(uids, [str(e["UID"]) for e in again.walk("VEVENT")])
        # A shorter range names the same days the same way.
        part = icalendar.Calendar.from_ical(feed("2024-02-01", "2024-02-29"))
        self.assertTrue({str(e["UID"]) for e in part.walk("VEVENT")} <= set(uids))

    def test_a_fixed_stamp_gives_the_same_file(self):
        self.assertEqual(feed("2024-01-01", "2024-03-31", stamp=1700000000),
                         feed("2024-01-01", "2024-03-31", stamp=1700000000))
        self.assertIn(b"DTSTAMP:20231114T221320Z\r\n", feed("2024-01-01", "2024-01-31", stamp=1700000000))


class AnniversaryFeedTest(unittest.TestCase):
    """The user's own dates of data/anniversaries.ini in the feed."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="dorvel-ics-")
        tool = os.path.join(cls.dir, "dorvel-lunar")
        shutil.copy(TOOL, tool)
        os.mkdir(os.path.join(cls.dir, "Data"))
        with open(os.path.join(cls.dir, "Data", "anniversaries.ini"), "w", encoding="utf-8") as f:
            f.write("# 家里的日子\n农历 08-06 妈妈生日\n农历 闰02-01 闰月生日\n公历 02-29 四年一次\n"
                    "农历 12-20 腊月生日\n不是一行\n")
        run = subprocess.run([tool, "--ics", "2023-01-01", "2025-12-31"], check=True, capture_output=True)
        cls.stderr = run.stderr.decode("utf-8")
        cls.events = [e for e in icalendar.Calendar.from_ical(run.stdout).walk("VEVENT")
                      if str(e["CATEGORIES"].cats[0]) == "纪念日"]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def days_of(self, name):
        return [e.decoded("DTSTART").isoformat() for e in self.events if str(e["SUMMARY"]) == name]

    def test_each_date_once_a_year_by_its_rules(self):
        self.assertEqual(self.days_of("妈妈生日"), ["2023-09-20", "2024-09-08", "2025-09-27"])
        # 2023 has its leap second month; the other years fall on the ordinary one.
        self.assertEqual(self.days_of("闰月生日"), ["2023-03-22", "2024-03-10", "2025-02-28"])
        self.assertEqual(self.days_of("四年一次"), ["2023-02-28", "2024-02-29", "2025-02-28"])
        # 腊月二十 of the lunar years 2022 to 2025, the last in January 2026 beyond the range.
        self.assertEqual(self.days_of("腊月生日"), ["2023-01-11", "2024-01-30", "2025-01-19"])

    def test_uid_per_date_and_year_stable(self):
        uids = [str(e["UID"]) for e in self.events]
        self.assertEqual(len(uids), len(set(uids)))
        twelfth = sorted(str(e["UID"]) for e in self.events if str(e["SUMMARY"]) == "腊月生日")
        self.assertTrue(twelfth[0].endswith("-2022@dorvel-lunar"), twelfth)  # its lunar year
        self.assertTrue(twelfth[2].endswith("-2024@dorvel-lunar"), twelfth)
        run = subprocess.run([os.path.join(self.dir, "dorvel-lunar"), "--ics", "2024-09-01", "2024-09-30"],
                             check=True, capture_output=True)
        again = [str(e["UID"]) for e in icalendar.Calendar.from_ical(run.stdout).walk("VEVENT")
                 if str(e["SUMMARY"]) == "妈妈生日"]
        self.assertEqual(len(again), 1)
        self.assertIn(again[0], uids)

    def test_description_and_bad_line(self):
        mother = [e for e in self.events if str(e["SUMMARY"]) == "妈妈生日"][0]
        self.assertTrue(str(mother["DESCRIPTION"]).startswith("纪念日：农历八月初六"))
        self.assertIn("第 6 行", self.stderr)


if __name__ == "__main__":
    unittest.main()
