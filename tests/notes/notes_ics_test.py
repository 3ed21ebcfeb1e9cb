#!/usr/bin/python3
"""dorvel-notes export --format ics read back with Debian's python3-icalendar."""

import base64
import datetime
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

import icalendar

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.environ.get("DORVEL_DIST_DIR", "."), "dorvel-notes")

# Two notes as the program stores them (RTF with \uN for Chinese) and one as an
# older program left it (plain text); one emptied note, which is not exported.
NOTES = {
    "20240210": rb"{\rtf1\ansi\uc1{\fonttbl{\f0 Sans;}}{\colortbl ;\red200\green0\blue0;}"
                rb"\pard \u26149?\u33410? first line, with; specials\\\par \cf1\b red bold\b0\cf0\par}",
    "20240211": "plain text note\n第二行".encode("utf-8"),
    "20240212": rb"{\rtf1\ansi\pard\par}",
}


def make_program_dir(root):
    os.makedirs(os.path.join(root, "Data"))
    db = sqlite3.connect(os.path.join(root, "Data", "UserData.mdb"))
    db.execute("create table UserCon (conIndex varchar(8) not null, data blob)")
    db.executemany("insert into UserCon values (?, ?)", NOTES.items())
    db.commit()
    db.close()


def export(root, *extra):
    out = os.path.join(root, "notes.ics")
    subprocess.run([TOOL, "--dir", root, "export", "--format", "ics", *extra, out], check=True, capture_output=True)
    with open(out, "rb") as f:
        return f.read()


class ExportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        make_program_dir(cls.tmp.name)
        cls.raw = export(cls.tmp.name)
        cls.calendar = icalendar.Calendar.from_ical(cls.raw)
        cls.journals = {j.decoded("DTSTART").isoformat(): j for j in cls.calendar.walk("VJOURNAL")}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_lines_are_crlf_and_at_most_75_octets(self):
        self.assertTrue(self.raw.endswith(b"END:VCALENDAR\r\n"))
        lines = self.raw.split(b"\r\n")[:-1]
        self.assertTrue(all(b"\n" not in line and len(line) <= 75 for line in lines))
        self.raw.decode("utf-8")

    def test_one_journal_per_day_with_text(self):
        self.assertEqual(self.calendar["VERSION"], "2.0")
        self.assertTrue(str(self.calendar["PRODID"]))
        self.assertEqual(sorted(self.journals), ["2024-02-10", "2024-02-11"])
        for day, j in self.journals.items():
            self.assertIs(type(j.decoded("DTSTART")), datetime.date)
            self.assertIsInstance(j.decoded("DTSTAMP"), datetime.datetime)
            self.assertEqual(str(j["UID"]), "note-%s@dorvel-calendar" % day.replace("-", ""))

    def test_summary_description_and_html(self):
        j = self.journals["2024-02-10"]
        self.assertEqual(str(j["SUMMARY"]), "春节 first line, with; specials\\")
        self.assertEqual(str(j["DESCRIPTION"]), "春节 first line, with; specials\\\nred bold")
        alt = j["X-ALT-DESC"]
        self.assertEqual(alt.params["FMTTYPE"], "text/html")
        self.assertIn("red bold", str(alt))
        self.assertEqual(str(self.journals["2024-02-11"]["DESCRIPTION"]), "plain text note\n第二行")

    def test_the_stored_note_comes_back_exactly(self):
        for day, j in self.journals.items():
            prop = j["X-DORVEL-RTF"]
            # Plain base64 text: a CalDAV server refuses ENCODING=BASE64 on it.
            self.assertNotIn("ENCODING", prop.params)
            raw = prop.to_ical() if hasattr(prop, "to_ical") else str(prop).encode()
            self.assertEqual(base64.b64decode(raw), NOTES[day.replace("-", "")])

    def test_uids_stable_across_runs_and_ranges(self):
        again = icalendar.Calendar.from_ical(export(self.tmp.name, "--from", "2024-02-11"))
        uids = [str(j["UID"]) for j in again.walk("VJOURNAL")]
        self.assertEqual(uids, [str(self.journals["2024-02-11"]["UID"])])


if __name__ == "__main__":
    unittest.main()
