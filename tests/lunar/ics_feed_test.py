#!/usr/bin/python3
"""dorvel-lunar --ics read back with Debian's python3-icalendar."""

import collections
import datetime
import os
import subprocess
import sys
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


if __name__ == "__main__":
    unittest.main()
