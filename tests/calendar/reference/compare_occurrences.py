#!/usr/bin/env python3
"""Compares the occurrences the program reads in calendar files with those
python3-icalendar and python3-recurring-ical-events read in them.

For each file, the occurrences that start inside a window (start, end,
title, all-day) must be the same on both sides; a file where they differ
fails the run, naming the file, unless it is listed in KEPT with the reason
the program reads it its own way and every difference that reading leaves:
a listed file that differs in any other way, or no longer as listed, fails
too, so that the table stays true and hides no other fault.

The corpus (tests/calendar/corpus) is read in two fixed windows, the second
years after most of its series begin, so that the program's expansion jumps
to it; each file of the external folders (the test calendars Debian ships
with python3-icalendar) in the year from its first start. Every file, of the
corpus and the external folders, is also read in a window years after its
own first start (FAR_AFTER). Times are compared
in UTC, floating times read in Europe/Lisbon as the tests run; all-day
occurrences by their dates.

Series that repeat within a day (SUB_DAILY) are written here, each read in
windows from its first start and in windows years after it (a day, a week,
across a change of summer time). Where the reference itself is wrong for
one (WALL_CLOCK), dateutil's rule is walked directly on the series' wall
clock instead, each start placed in its zone.
"""
import argparse
import collections
import datetime
import glob
import json
import os
import subprocess
import sys
import tempfile
import time

from dateutil.rrule import rrulestr

import icalendar
import pytz
import recurring_ical_events

# The program reads floating times in the user's zone: the driver runs in
# Lisbon's, as the tests do, on a machine set to any other.
os.environ['TZ'] = 'Europe/Lisbon'
time.tzset()
LOCAL = pytz.timezone('Europe/Lisbon')
CORPUS_WINDOWS = (
    (datetime.date(2025, 11, 1), datetime.date(2026, 5, 1)),
    (datetime.date(2031, 2, 15), datetime.date(2031, 4, 15)),
)

SHOWN = 6  # differing occurrences shown per side and file

# The window each file is also read in: four months, seven years after its
# first start, where the program's expansion has to jump ahead.
FAR_AFTER = datetime.timedelta(days=7 * 365 + 2)
FAR_WIDTH = datetime.timedelta(days=120)
FAR_READ = []  # the files with occurrences there, as the program reads them


def days(a, b):
    return (datetime.date.fromisoformat(a), datetime.date.fromisoformat(b))


# Series that repeat within a day: name, DTSTART, RRULE and the windows it is
# read in (local days, the end excluded). Every start is DTSTART plus a whole
# number of intervals on the series' own clock, whatever window is asked.
SUB_DAILY = [
    ('hourly-5-lisbon', 'DTSTART;TZID=Europe/Lisbon:20251201T090000', 'FREQ=HOURLY;INTERVAL=5',
     [days('2025-12-01', '2026-03-17'), days('2026-03-10', '2026-03-11'), days('2026-03-09', '2026-03-16'),
      days('2026-03-28', '2026-03-31'), days('2031-10-25', '2031-10-28')]),
    ('minutely-240-floating', 'DTSTART:20050301T090300', 'FREQ=MINUTELY;INTERVAL=240',
     [days('2005-03-01', '2005-04-01'), days('2026-01-01', '2026-01-02'), days('2025-10-24', '2025-10-28'),
      days('2026-03-27', '2026-03-31')]),
    ('hourly-7-utc', 'DTSTART:20240110T080000Z', 'FREQ=HOURLY;INTERVAL=7',
     [days('2024-01-10', '2024-02-10'), days('2026-03-10', '2026-03-11'), days('2026-01-05', '2026-01-12')]),
    ('hourly-5-new-york', 'DTSTART;TZID=America/New_York:20210305T231500', 'FREQ=HOURLY;INTERVAL=5',
     [days('2026-03-07', '2026-03-10'), days('2026-07-01', '2026-07-02')]),
    ('minutely-45-new-york', 'DTSTART;TZID=America/New_York:20230615T101500', 'FREQ=MINUTELY;INTERVAL=45',
     [days('2023-06-15', '2023-06-22'), days('2026-03-10', '2026-03-11'), days('2025-11-01', '2025-11-04')]),
    ('minutely-90-lisbon', 'DTSTART;TZID=Europe/Lisbon:20240229T071000', 'FREQ=MINUTELY;INTERVAL=90',
     [days('2026-03-09', '2026-03-16'), days('2026-10-24', '2026-10-27')]),
    ('minutely-120-utc', 'DTSTART:20220101T003000Z', 'FREQ=MINUTELY;INTERVAL=120',
     [days('2026-01-01', '2026-01-02'), days('2026-06-30', '2026-07-02')]),
    ('minutely-243-floating', 'DTSTART:20190704T164500', 'FREQ=MINUTELY;INTERVAL=243',
     [days('2019-07-04', '2019-07-20'), days('2026-03-27', '2026-03-31'), days('2026-10-24', '2026-10-27')]),
    ('hourly-3-lisbon', 'DTSTART;TZID=Europe/Lisbon:20150102T020000', 'FREQ=HOURLY;INTERVAL=3',
     [days('2026-03-28', '2026-03-31')]),
    ('hourly-8-utc', 'DTSTART:20100101T060000Z', 'FREQ=HOURLY;INTERVAL=8', [days('2026-01-01', '2026-01-08')]),
    ('minutely-15-lisbon', 'DTSTART;TZID=Europe/Lisbon:20250601T080500', 'FREQ=MINUTELY;INTERVAL=15',
     [days('2026-03-10', '2026-03-11'), days('2025-10-26', '2025-10-27')]),
    ('secondly-37-utc', 'DTSTART:20260301T120000Z', 'FREQ=SECONDLY;INTERVAL=37;BYHOUR=12;BYMINUTE=0,1,2',
     [days('2026-03-01', '2026-03-03'), days('2026-03-20', '2026-03-21')]),
    # Parts that keep or drop whole intervals, and parts that fill them.
    ('hourly-5-byhour', 'DTSTART;TZID=Europe/Lisbon:20251201T090000', 'FREQ=HOURLY;INTERVAL=5;BYHOUR=9,14',
     [days('2025-12-01', '2025-12-15'), days('2026-03-01', '2026-04-01')]),
    ('hourly-3-byminute', 'DTSTART:20240301T100000Z', 'FREQ=HOURLY;INTERVAL=3;BYMINUTE=0,20,40',
     [days('2024-03-01', '2024-03-03'), days('2026-03-10', '2026-03-12')]),
    ('minutely-90-working-hours', 'DTSTART;TZID=Europe/Lisbon:20200106T083000',
     'FREQ=MINUTELY;INTERVAL=90;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10,11,12,13,14,15,16,17',
     [days('2020-01-06', '2020-01-13'), days('2026-03-23', '2026-04-06')]),
    ('hourly-6-month-ends', 'DTSTART:20210101T030000', 'FREQ=HOURLY;INTERVAL=6;BYMONTHDAY=1,-1',
     [days('2026-01-30', '2026-03-03')]),
    ('hourly-last-quarter', 'DTSTART;TZID=Europe/Lisbon:20220301T080000', 'FREQ=HOURLY;BYMINUTE=0,15,30,45;BYSETPOS=-1',
     [days('2026-03-10', '2026-03-11')]),
    ('hourly-second-quarter', 'DTSTART;TZID=Europe/Lisbon:20220301T080000', 'FREQ=HOURLY;BYMINUTE=0,15,30,45;BYSETPOS=2',
     [days('2022-03-01', '2022-03-02'), days('2026-03-10', '2026-03-11')]),
    ('minutely-3-first-two-thirds', 'DTSTART:20260301T120000Z', 'FREQ=MINUTELY;INTERVAL=3;BYSECOND=0,20,40;BYSETPOS=1,2',
     [days('2026-03-01', '2026-03-02'), days('2026-03-20', '2026-03-21')]),
    ('minutely-45-half-minutes', 'DTSTART:20230101T000000Z', 'FREQ=MINUTELY;INTERVAL=45;BYSECOND=0,30',
     [days('2026-01-02', '2026-01-03')]),
    ('hourly-11-march', 'DTSTART;TZID=Europe/Lisbon:20180310T100000', 'FREQ=HOURLY;INTERVAL=11;BYMONTH=3;BYYEARDAY=-300,75',
     [days('2025-03-01', '2025-04-01'), days('2026-03-01', '2026-04-01')]),
    # Ends: a count reached by arithmetic, a count with parts, an end in UTC.
    ('hourly-7-count', 'DTSTART;TZID=Europe/Lisbon:20260101T080000', 'FREQ=HOURLY;INTERVAL=7;COUNT=500',
     [days('2026-05-20', '2026-06-01')]),
    ('hourly-5-weekends-count', 'DTSTART:20260101T080000Z', 'FREQ=HOURLY;INTERVAL=5;BYDAY=SA,SU;COUNT=40',
     [days('2026-01-01', '2026-02-01')]),
    # A count with parts read years on, and on the day it runs out.
    ('minutely-30-working-hours-count', 'DTSTART:20200101T090000Z',
     'FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10,11,12,13,14,15,16;COUNT=60005',
     [days('2025-01-15', '2025-01-16'), days('2030-04-06', '2030-04-10')]),
    ('minutely-50-until', 'DTSTART;TZID=Europe/Lisbon:20240101T000000', 'FREQ=MINUTELY;INTERVAL=50;UNTIL=20260315T120000Z',
     [days('2026-03-14', '2026-03-16')]),
    # An end on a start: that start is the last.
    ('minutely-50-until-a-start', 'DTSTART;TZID=Europe/Lisbon:20240101T000000',
     'FREQ=MINUTELY;INTERVAL=50;UNTIL=20260315T113000Z', [days('2026-03-14', '2026-03-16')]),
    ('hourly-7-until-a-start', 'DTSTART:20240110T080000Z', 'FREQ=HOURLY;INTERVAL=7;UNTIL=20240131T150000Z',
     [days('2024-01-30', '2024-02-02')]),
]

# Sub-daily series the reference itself reads wrong, each with the reason;
# for these dateutil's rule is walked directly. A series listed here must
# still be read otherwise by the reference, or the entry fails.
REPEATED_HOUR = ('the reference reads a time the clock shows twice (the hour summer time ends) as its second '
                 'time; RFC 5545 3.3.5 reads it as the first')
WALL_CLOCK = {
    'minutely-240-floating': REPEATED_HOUR,
    'minutely-45-new-york': REPEATED_HOUR,
    'minutely-90-lisbon': REPEATED_HOUR,
    'minutely-15-lisbon': 'the reference compares the rule\'s starts with the window in the offset of the first start '
                          '(summer time), so a window in winter time loses its first hour; and ' + REPEATED_HOUR,
}

Occurrence = collections.namedtuple('Occurrence', 'start end title all_day')


def utc_text(moment):
    return moment.astimezone(pytz.utc).strftime('%Y-%m-%dT%H:%M:%SZ')


# The readings the files of KEPT are expected to have, each made from the
# reference's own (None where it cannot read the file) and the window.
def each(change):
    """Every occurrence of the reference's reading through `change`."""
    return lambda theirs, window: [change(o) for o in theirs]


def a_day_long(o):
    if not o.all_day or o.end != o.start:
        return o
    return o._replace(end=(datetime.date.fromisoformat(o.start) + datetime.timedelta(days=1)).isoformat())


def without(*starts):
    """The reference's reading less the occurrences that start at `starts`."""
    return lambda theirs, window: [o for o in theirs if o.start not in starts]


def besides(*occurrences):
    """The reference's reading and `occurrences`."""
    return lambda theirs, window: theirs + list(occurrences)


def only(*occurrences):
    """`occurrences`, whatever the reference reads."""
    return lambda theirs, window: list(occurrences)


def read_in(zone, title):
    """The occurrences of `title`, which the reference reads in Lisbon (or in
    UTC), read at the same wall-clock time in `zone`."""
    def moved(o, source):
        def at(text):
            wall = datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%SZ').replace(tzinfo=pytz.utc)
            return utc_text(placed(wall.astimezone(source).replace(tzinfo=None), zone))
        return o._replace(start=at(o.start), end=at(o.end)) if o.title == title else o
    return lambda source: lambda theirs, window: [moved(o, source) for o in theirs]


def then(*readings):
    """Each reading made from the one before."""
    def made(theirs, window):
        for reading in readings:
            theirs = reading(theirs, window)
        return theirs
    return made


# Files the program reads otherwise than the reference does, on purpose or
# where the reference cannot read them: each with its reason and the
# reading it is expected to have instead, made from the reference's. Such a
# file is compared with that reading, so any other difference still fails;
# and where it no longer differs from the reference's own, the entry fails.
ONE_DAY = ('an all-day event with neither DTEND nor DURATION lasts one day (RFC 5545 3.6.1); '
           'the reference gives it no length')
RECURRENCE_FLOATING = 'A recurring event with exdates'
SEVERAL_RULES = ('several RRULEs give the union of their starts (RFC 5545 3.8.5.3), as libical and later releases of '
                 'the reference read them; this release refuses them: dateutil\'s rules are walked directly')


def wall_clock_reading(path, window):
    """The occurrences dateutil's rules give, walked directly (wall_clock_reference)."""
    return wall_clock_reference(path, window)


wall_clock_reading.of_the_file = True
KEPT = {
    'all-day-without-end.ics': (ONE_DAY, each(a_day_long)),
    'birthdays-yearly.ics': (ONE_DAY, each(a_day_long)),
    'multiple.ics': (ONE_DAY, each(a_day_long)),
    'exdate-whole-days.ics': ('an EXDATE given as a date takes that day out of a timed series, as libical reads it; '
                              'the reference only takes out an exact start', without('2026-01-07T14:00:00Z')),
    'google-cancelled-occurrence.ics': ('an occurrence cancelled on its own (STATUS:CANCELLED with its RECURRENCE-ID) '
                                        'is not shown; the reference lists it', without('2026-01-12T08:30:00Z')),
    'google-weekly-overrides.ics': (
        'the last occurrence, at the UNTIL of a series that crossed into summer time, is shown; the reference '
        'compares UNTIL with the starts in the offset of the first start and loses it',
        besides(Occurrence('2026-04-28T17:30:00Z', '2026-04-28T18:30:00Z', 'Ioga', False))),
    'nextcloud-rdate-periods.ics': (
        'the reference cannot read extra dates given as periods (RDATE;VALUE=PERIOD)',
        lambda theirs, window: [o for o in (
            Occurrence('2025-11-12T10:00:00Z', '2025-11-12T11:00:00Z', 'Auditoria', False),
            Occurrence('2025-11-19T14:00:00Z', '2025-11-19T17:00:00Z', 'Auditoria', False),
            Occurrence('2025-11-26T09:00:00Z', '2025-11-26T09:30:00Z', 'Auditoria', False)) if inside(o, window)]),
    'recurrence.ics': (
        'a floating start with exclusions in UTC: the program reads the start in local time and takes out exact '
        'starts only; the reference reads the start in the exclusions\' zone',
        then(besides(*(Occurrence('1996-04-0%dT01:00:00Z' % d, '1996-04-0%dT02:00:00Z' % d, RECURRENCE_FLOATING, False)
                       for d in (2, 3, 4))),
             read_in(LOCAL, RECURRENCE_FLOATING)(pytz.utc))),
    # The first week of a weekly BYSETPOS is the whole week (RFC 5545
    # 3.3.10), as libical 4 reads it too.
    'evolution-first-and-third-working-day.ics': (
        'the first and third working days of the week the series begins in are its Monday and its Wednesday, the '
        'first start; the reference counts that week from the first start on and adds the Friday',
        without('2025-11-07T09:00:00Z')),
    'recurring-ical-events-multiple-rrule.ics': (SEVERAL_RULES, wall_clock_reading),
    'nextcloud-multiple-rrules.ics': (SEVERAL_RULES, wall_clock_reading),
    'lightning-prefixed-zone.ics': (
        'a zone named by a publisher\'s prefix and a standard name, without its definition, is that standard zone; '
        'the reference reads the times as floating', read_in(pytz.timezone('America/New_York'),
                                                             'Chamada de Nova Iorque')(LOCAL)),
}



def reference_occurrence(event):
    start = event['DTSTART'].dt
    end = event['DTEND'].dt if 'DTEND' in event else start
    title = str(event['SUMMARY']) if 'SUMMARY' in event else None
    if not isinstance(start, datetime.datetime):
        return Occurrence(start.isoformat(), end.isoformat(), title, True)
    if start.tzinfo is None:
        start = LOCAL.localize(start)
    if end.tzinfo is None:
        end = LOCAL.localize(end)
    return Occurrence(utc_text(start), utc_text(end), title, False)


def reference(path, window):
    with open(path, 'rb') as f:
        components = icalendar.Calendar.from_ical(f.read(), multiple=True)
    span = [LOCAL.localize(datetime.datetime.combine(day, datetime.time())) for day in window]
    out = []
    for component in components:
        for event in recurring_ical_events.of(component).between(span[0], span[1]):
            out.append(reference_occurrence(event))
    return out


def program(driver, paths, window):
    run = subprocess.run([driver, window[0].isoformat(), window[1].isoformat(), *paths],
                         capture_output=True, text=True, timeout=240, check=True)
    out = collections.defaultdict(list)
    for line in run.stdout.splitlines():
        o = json.loads(line)
        out[o['file']].append(Occurrence(o['start'], o['end'], o.get('title'), o['allDay']))
    return out


def inside(o, window):
    """Whether an occurrence starts inside the window: the two sides agree on
    these whatever they make of events that only reach into it."""
    if o.all_day:
        return window[0].isoformat() <= o.start < window[1].isoformat()
    bounds = [utc_text(LOCAL.localize(datetime.datetime.combine(day, datetime.time()))) for day in window]
    return bounds[0] <= o.start < bounds[1]


def first_day(path):
    """The local day of the earliest start in a file, or None."""
    with open(path, 'rb') as f:
        components = icalendar.Calendar.from_ical(f.read(), multiple=True)
    days = []
    for component in components:
        for event in component.walk('VEVENT'):
            if 'DTSTART' not in event:
                continue
            start = event['DTSTART'].dt
            if isinstance(start, datetime.datetime):
                start = (LOCAL.localize(start) if start.tzinfo is None else start).astimezone(LOCAL).date()
            days.append(start)
    return min(days) if days else None


def differences(ours, theirs, window, expected=None):
    """What the two sides read otherwise among the occurrences that start in
    the window: the number the program read, each difference as (side,
    occurrence), why the reference could not read the file (None when it
    could; then everything the program read is a difference) and, with the
    reading `expected` makes of the reference's, whether that reading is
    the reference's own."""
    try:
        reading = theirs()
    except Exception as error:  # the reference cannot read the file
        reading, failure = None, 'the reference cannot read it: %s: %s' % (type(error).__name__, error)
    else:
        failure = None
    own = reading is not None and collections.Counter(o for o in reading if inside(o, window))
    if expected:
        try:
            reading, failure = expected(reading, window), None
        except Exception as error:
            reading, failure = None, 'no expected reading: %s: %s' % (type(error).__name__, error)
    ours = collections.Counter(o for o in ours if inside(o, window))
    theirs = collections.Counter(o for o in reading or () if inside(o, window))
    found = [(side, o) for side, extra in (('program only', ours - theirs), ('reference only', theirs - ours))
             for o in sorted(extra.elements(), key=str)]
    return sum(ours.values()), found, failure, own == theirs


def expected_reading(name, path):
    if name not in KEPT:
        return None
    reading = KEPT[name][1]
    if getattr(reading, 'of_the_file', False):
        return lambda theirs, window: reading(path, window)
    return reading


def shown(found):
    """Differences as lines, SHOWN of each side at most."""
    out = []
    for side in ('program only', 'reference only'):
        mine = [o for s, o in found if s == side]
        out += ['  %s: %s' % (side, o) for o in mine[:SHOWN]]
        if len(mine) > SHOWN:
            out.append('  %s: %d more' % (side, len(mine) - SHOWN))
    return out


def judge(name, readings, failures, kept):
    """A file's verdict over the windows it was read in, each a pair of the
    window and what differences() gave; whether both sides agreed in all. A
    file of KEPT is judged against its expected reading, which must differ
    from the reference's somewhere."""
    differing = False
    for window, (counted, found, failure, _) in readings:
        if failure or found:
            differing = True
            failures.append('%s differs from %s from %s to %s (%s occurrences read by the program):\n%s'
                            % (name, 'its expected reading' if name in KEPT else 'the reference', window[0], window[1],
                               counted, '\n'.join(([failure] if failure else []) + shown(found))))
    if name in KEPT:
        if all(reading[3] for _, reading in readings):
            failures.append('%s is listed in KEPT, but its expected reading is the reference\'s: remove it' % name)
        elif not differing:
            kept.append('%s: %s' % (name, KEPT[name][0]))
        return False
    return not differing


def placed(wall, zone):
    """A wall-clock reading of `zone` as a moment: a reading the zone skips
    takes the offset before the gap, one it repeats its first occurrence
    (RFC 5545 3.3.5)."""
    if zone is pytz.utc:
        return pytz.utc.localize(wall)
    try:
        return zone.localize(wall, is_dst=None)
    except pytz.AmbiguousTimeError:
        return zone.localize(wall, is_dst=True)
    except pytz.NonExistentTimeError:
        return zone.localize(wall, is_dst=False)


def wall_clock_reference(path, window):
    """dateutil's rule walked on the series' own wall clock, each start then
    placed in its zone: the starts of a file's series in the window and the
    days around it, the first start included; the union of their starts for
    several rules."""
    with open(path, 'rb') as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    out = []
    for event in calendar.walk('VEVENT'):
        start = event['DTSTART'].dt
        if start.tzinfo is None:
            zone = LOCAL  # floating: the user's local time, as the tests run
        elif getattr(start.tzinfo, 'zone', 'UTC') == 'UTC':
            zone = pytz.utc
        else:
            zone = pytz.timezone(start.tzinfo.zone)
        wall = start.replace(tzinfo=None)
        length = event['DTEND'].dt - start if 'DTEND' in event else datetime.timedelta()
        low = datetime.datetime.combine(window[0], datetime.time()) - datetime.timedelta(days=2)
        high = datetime.datetime.combine(window[1], datetime.time()) + datetime.timedelta(days=2)
        starts = set()
        rules = event['RRULE'] if isinstance(event['RRULE'], list) else [event['RRULE']]
        for rule in rules:  # several rules: the union of their starts
            parts = icalendar.vRecur({k: v for k, v in rule.items() if k != 'UNTIL'})
            walk = rrulestr(parts.to_ical().decode(), dtstart=wall)
            if 'UNTIL' in rule:
                until = rule['UNTIL'][0]
                if not isinstance(until, datetime.datetime):
                    until = datetime.datetime.combine(until, datetime.time())
                elif until.tzinfo is not None and start.tzinfo is not None:
                    until = until.astimezone(zone)  # read on the series' own clock
                walk = walk.replace(until=until.replace(tzinfo=None))
            starts |= set(walk.between(low, high, inc=True))
        if low <= wall <= high:
            starts.add(wall)
        title = str(event['SUMMARY']) if 'SUMMARY' in event else None
        # Two readings on either side of a skipped hour name one moment: one
        # occurrence.
        for at in sorted({placed(s, zone) for s in starts}):
            out.append(Occurrence(utc_text(at), utc_text(at + length), title, False))
    return out


def far_reading(driver, path, start=None):
    """A file read by both sides in the window FAR_AFTER its first start, as
    judge() takes it; a file without a start the reference can date is read
    FAR_AFTER after the year of the corpus's first window began."""
    if start is None:
        try:
            start = first_day(path)
        except Exception:
            start = None
    if start is None:
        start = datetime.date(CORPUS_WINDOWS[0][0].year, 1, 1)
    window = (start + FAR_AFTER, start + FAR_AFTER + FAR_WIDTH)
    mine = program(driver, [path], window).get(os.path.basename(path), [])
    reading = differences(mine, lambda: reference(path, window), window, expected_reading(os.path.basename(path), path))
    if reading[0]:
        FAR_READ.append(os.path.basename(path))
    return window, reading


def own_year_reading(driver, path):
    """A corpus file whose first start comes before the corpus's windows, read
    by both sides in the year from that start, as judge() takes it; None for
    the others."""
    try:
        start = first_day(path)
    except Exception:
        start = None
    if start is None or start >= CORPUS_WINDOWS[0][0]:
        return None
    window = (start, start + datetime.timedelta(days=366))
    mine = program(driver, [path], window).get(os.path.basename(path), [])
    return window, differences(mine, lambda: reference(path, window), window, expected_reading(os.path.basename(path), path))


GOOGLE_ZONES = {
    'Europe/Lisbon': ('+0000', '+0100', 'WET', 'WEST', '19700329T010000', '19701025T020000'),
    'Europe/London': ('+0000', '+0100', 'GMT', 'BST', '19700329T010000', '19701025T020000'),
    'Africa/Ceuta': ('+0100', '+0200', 'CET', 'CEST', '19700329T020000', '19701025T030000'),
}


def google_export(path, count=4778):
    """A calendar of `count` events as a Google export of years of a busy
    calendar writes them (the shape of python-recurring-ical-events'
    benchmark/issue42.ics, 1.6 MB for 4 778 events): each zone's definition,
    times in UTC and in zones, whole days, yearly, weekly and monthly series,
    some with a changed occurrence, long folded descriptions, attendees and
    alarms. The same every time. Without the calendar's X-WR-TIMEZONE, which
    the reference applies to times in UTC (keeping a UTC series on that
    zone's wall clock) and libical and the program do not."""
    import random
    draw = random.Random(42)
    lines = ['BEGIN:VCALENDAR', 'PRODID:-//Google Inc//Google Calendar 70.9054//EN', 'VERSION:2.0',
             'CALSCALE:GREGORIAN', 'METHOD:PUBLISH', 'X-WR-CALNAME:agenda@exemplo.pt']
    for tzid, (std, dst, std_name, dst_name, dst_start, std_start) in GOOGLE_ZONES.items():
        lines += ['BEGIN:VTIMEZONE', 'TZID:' + tzid, 'X-LIC-LOCATION:' + tzid,
                  'BEGIN:DAYLIGHT', 'TZOFFSETFROM:' + std, 'TZOFFSETTO:' + dst, 'TZNAME:' + dst_name,
                  'DTSTART:' + dst_start, 'RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU', 'END:DAYLIGHT',
                  'BEGIN:STANDARD', 'TZOFFSETFROM:' + dst, 'TZOFFSETTO:' + std, 'TZNAME:' + std_name,
                  'DTSTART:' + std_start, 'RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU', 'END:STANDARD', 'END:VTIMEZONE']

    def folded(line):
        data = line.encode()
        out, at = [], 0
        while at < len(data):
            width = 75 if at == 0 else 74
            end = min(len(data), at + width)
            while end < len(data) and (data[end] & 0xC0) == 0x80:  # never inside a character
                end -= 1
            out.append(('' if at == 0 else ' ') + data[at:end].decode())
            at = end
        return out

    words = ('reunião orçamento cliente proposta obra entrega revisão equipa fornecedor faturação prazo '
             'contrato visita arquitetura plano campanha').split()
    first = datetime.datetime(2016, 1, 4, 8, 0)
    for i in range(count):
        uid = '%032x@google.com' % draw.getrandbits(128)
        at = first + datetime.timedelta(days=draw.randrange(0, 6 * 365), minutes=30 * draw.randrange(0, 24))
        stamp = (at - datetime.timedelta(days=10)).strftime('%Y%m%dT%H%M%SZ')
        kind = i % 29
        event = ['BEGIN:VEVENT']
        series = None
        if kind == 0:  # whole days
            event += ['DTSTART;VALUE=DATE:' + at.strftime('%Y%m%d'),
                      'DTEND;VALUE=DATE:' + (at + datetime.timedelta(days=1 + i % 3)).strftime('%Y%m%d')]
        elif kind in (1, 2):  # a zone's wall clock
            tzid = list(GOOGLE_ZONES)[i % len(GOOGLE_ZONES)]
            event += ['DTSTART;TZID=%s:%s' % (tzid, at.strftime('%Y%m%dT%H%M%S')),
                      'DTEND;TZID=%s:%s' % (tzid, (at + datetime.timedelta(hours=1)).strftime('%Y%m%dT%H%M%S'))]
            series = tzid
        else:
            event += ['DTSTART:' + at.strftime('%Y%m%dT%H%M%SZ'),
                      'DTEND:' + (at + datetime.timedelta(minutes=30 + 30 * (i % 4))).strftime('%Y%m%dT%H%M%SZ')]
        if i % 28 == 3:
            until = (at + datetime.timedelta(days=120)).strftime('%Y%m%dT%H%M%SZ')
            event.append(('RRULE:FREQ=YEARLY', 'RRULE:FREQ=WEEKLY;UNTIL=%s;BYDAY=TH' % until,
                          'RRULE:FREQ=MONTHLY;UNTIL=%s;BYMONTHDAY=14' % until,
                          'RRULE:FREQ=WEEKLY;UNTIL=%s;INTERVAL=2;BYDAY=TU' % until)[i // 28 % 4])
        event += ['DTSTAMP:' + stamp, 'UID:' + uid, 'CREATED:' + stamp, 'LAST-MODIFIED:' + stamp]
        event += folded('DESCRIPTION:' + ' '.join(draw.choice(words) for _ in range(draw.randrange(1, 8))))
        event += ['LOCATION:Rua %d\\, Lisboa' % (i % 300), 'SEQUENCE:0', 'STATUS:CONFIRMED',
                  'SUMMARY:%s %d' % (draw.choice(words).capitalize(), i), 'TRANSP:OPAQUE']
        if i % 9 == 0:
            event += folded('ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=pessoa%d@exemplo.pt;'
                            'X-NUM-GUESTS=0:mailto:pessoa%d@exemplo.pt' % (i, i))
        if i % 11 == 0:
            event += ['BEGIN:VALARM', 'ACTION:DISPLAY', 'DESCRIPTION:Lembrete', 'TRIGGER:-P0DT0H30M0S', 'END:VALARM']
        event.append('END:VEVENT')
        lines += event
        if i % 28 == 3 and i // 28 % 4 == 1:  # a changed occurrence of a weekly series, a week on
            moved = at + datetime.timedelta(days=7)
            while moved.weekday() != 3:
                moved += datetime.timedelta(days=1)
            original = (moved.strftime('%Y%m%dT') + at.strftime('%H%M%S'))
            if series:
                rid, start = 'RECURRENCE-ID;TZID=%s:%s' % (series, original), 'DTSTART;TZID=%s:%s' % (series, moved.strftime('%Y%m%dT170000'))
                end = 'DTEND;TZID=%s:%s' % (series, moved.strftime('%Y%m%dT180000'))
            else:
                rid, start = 'RECURRENCE-ID:%sZ' % original, 'DTSTART:%sZ' % moved.strftime('%Y%m%dT170000')
                end = 'DTEND:%sZ' % moved.strftime('%Y%m%dT180000')
            if kind == 0:
                rid = 'RECURRENCE-ID:%sT000000Z' % moved.strftime('%Y%m%d')  # a day named in UTC
                start, end = 'DTSTART;VALUE=DATE:' + moved.strftime('%Y%m%d'), 'DTEND;VALUE=DATE:' + (moved + datetime.timedelta(days=1)).strftime('%Y%m%d')
            lines += ['BEGIN:VEVENT', rid, start, end, 'DTSTAMP:' + stamp, 'UID:' + uid, 'SEQUENCE:1',
                      'SUMMARY:Mudado %d' % i, 'END:VEVENT']
    lines.append('END:VCALENDAR')
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


def compare_google_export(driver, failures):
    """The program's reading of a Google export larger than a megabyte
    against the reference's, in one year of it; whether they agree."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'google-export.ics')
        google_export(path)
        size = os.path.getsize(path)
        window = (datetime.date(2019, 1, 1), datetime.date(2020, 1, 1))
        mine = program(driver, [path], window).get('google-export.ics', [])
        readings = [(window, differences(mine, lambda: reference(path, window), window))]
        agreed = judge('google-export.ics', readings, failures, [])
        print('a Google export of %d bytes: %d occurrences from %s to %s, %s' % (
            size, readings[0][1][0], window[0], window[1], 'alike' if agreed else 'DIFFERS'))
        if size <= 1 << 20:
            failures.append('the Google export is %d bytes, not larger than a megabyte' % size)
        return agreed


def sub_daily_file(folder, name, start, rule):
    """A calendar file of one series, twenty minutes long, titled by its name."""
    frame, _, value = start.rpartition(':')
    wall = datetime.datetime.strptime(value.rstrip('Z'), '%Y%m%dT%H%M%S')
    end = (wall + datetime.timedelta(minutes=20)).strftime('%Y%m%dT%H%M%S') + ('Z' if value.endswith('Z') else '')
    lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Comparação//PT', 'BEGIN:VEVENT', 'UID:' + name,
             'DTSTAMP:20250101T000000Z', 'SUMMARY:' + name, start, frame.replace('DTSTART', 'DTEND') + ':' + end,
             'RRULE:' + rule, 'END:VEVENT', 'END:VCALENDAR']
    path = os.path.join(folder, name + '.ics')
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')
    return path


def compare_sub_daily(driver, failures, wall_clock):
    """Each series of SUB_DAILY in each of its windows, against dateutil's own
    walk and against the reference, but where WALL_CLOCK says it is wrong."""
    agreed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, start, rule, windows in SUB_DAILY:
            path = sub_daily_file(folder, name, start, rule)
            readings, reference_wrong = [], False
            for window in windows:
                mine = program(driver, [path], window).get(name + '.ics', [])
                walked = differences(mine, lambda: wall_clock_reference(path, window), window)
                theirs = differences(mine, lambda: reference(path, window), window)
                reference_wrong |= bool(theirs[1] or theirs[2]) and not (walked[1] or walked[2])
                # dateutil's own walk holds for every series; the reference
                # too, but where it is listed as wrong.
                readings.append((window, walked if name in WALL_CLOCK or walked[1] or walked[2] else theirs))
            if name in WALL_CLOCK:
                if reference_wrong:
                    wall_clock.append('%s: %s' % (name, WALL_CLOCK[name]))
                else:
                    failures.append('%s is listed in WALL_CLOCK, but the reference reads it as dateutil does: '
                                    'remove it' % name)
            agreed += judge(name, readings, failures, [])
            print('%s (%s, %s): %s' % (name, start, rule, ', '.join(
                '%s to %s %s' % (w[0], w[1], 'alike' if not (r[1] or r[2]) else 'DIFFERS') for w, r in readings)))
    return agreed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--corpus', required=True)
    parser.add_argument('--external', action='append', default=[])
    args = parser.parse_args()

    failures, kept, skipped, wall_clock = [], [], [], []
    agreed = 0
    corpus = sorted(glob.glob(os.path.join(args.corpus, '*.ics')))
    if not corpus:
        failures.append('no calendar files in %s' % args.corpus)
    readings = collections.defaultdict(list)
    for window in CORPUS_WINDOWS:
        ours = program(args.driver, corpus, window)
        for path in corpus:
            name = os.path.basename(path)
            readings[name].append((window, differences(ours.get(name, []), lambda: reference(path, window), window,
                                                       expected_reading(name, path))))
    for path in corpus:
        name = os.path.basename(path)
        own = own_year_reading(args.driver, path)
        if own:
            readings[name].append(own)
        readings[name].append(far_reading(args.driver, path))
        agreed += judge(name, readings[name], failures, kept)

    for folder in args.external:
        for path in sorted(glob.glob(os.path.join(folder, '*.ics'))):
            name = os.path.basename(path)
            try:
                start = first_day(path)
            except Exception:
                start = None
            if start is None:
                skipped.append(name)  # no event the reference can date: nothing to compare
                continue
            window = (start, start + datetime.timedelta(days=366))
            mine = program(args.driver, [path], window).get(name, [])
            agreed += judge(name, [(window, differences(mine, lambda: reference(path, window), window,
                                                        expected_reading(name, path))),
                                   far_reading(args.driver, path, start)], failures, kept)

    agreed += compare_sub_daily(args.driver, failures, wall_clock)
    agreed += compare_google_export(args.driver, failures)

    print('%d files read alike' % agreed)
    print('%d files with occurrences years after their first start: %s' % (len(FAR_READ), ', '.join(FAR_READ)))
    if skipped:
        print('without events to compare: ' + ', '.join(skipped))
    for line in kept:
        print('read otherwise on purpose: ' + line)
    for line in wall_clock:
        print('compared with dateutil\'s own walk: ' + line)
    for line in failures:
        print('FAIL: ' + line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
