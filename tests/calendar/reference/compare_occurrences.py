#!/usr/bin/env python3
"""Compares the occurrences the program reads in calendar files with those
python3-icalendar and python3-recurring-ical-events read in them.

For each file, the occurrences that start inside a window (start, end,
title, all-day) must be the same on both sides; a file where they differ
fails the run, naming the file, unless it is listed in KEPT with the reason
the program reads it its own way. A listed file that no longer differs fails
too, so the table stays true.

The corpus (tests/calendar/corpus) is read in one fixed window; each file of
the external folders (the test calendars Debian ships with python3-icalendar)
in the year from its first start. Times are compared in UTC, floating times
read in Europe/Lisbon as the tests run; all-day occurrences by their dates.
"""
import argparse
import collections
import datetime
import glob
import json
import os
import subprocess
import sys

import icalendar
import pytz
import recurring_ical_events

LOCAL = pytz.timezone('Europe/Lisbon')
CORPUS_WINDOW = (datetime.date(2025, 11, 1), datetime.date(2026, 5, 1))

# Files the program reads otherwise than the reference does, on purpose or
# where the reference cannot read them; each with its reason.
ONE_DAY = ('an all-day event with neither DTEND nor DURATION lasts one day (RFC 5545 3.6.1); '
           'the reference gives it no length')
KEPT = {
    'all-day-without-end.ics': ONE_DAY,
    'birthdays-yearly.ics': ONE_DAY,
    'multiple.ics': ONE_DAY,
    'exdate-whole-days.ics': 'an EXDATE given as a date takes that day out of a timed series, as libical reads it; '
                             'the reference only takes out an exact start',
    'google-cancelled-occurrence.ics': 'an occurrence cancelled on its own (STATUS:CANCELLED with its RECURRENCE-ID) is '
                                       'not shown; the reference lists it',
    'google-weekly-overrides.ics': 'the last occurrence, at the UNTIL of a series that crossed into summer time, is '
                                   'shown; the reference compares UNTIL with the starts in the offset of the first start '
                                   'and loses it',
    'nextcloud-rdate-periods.ics': 'the reference cannot read extra dates given as periods (RDATE;VALUE=PERIOD)',
    'recurrence.ics': 'a floating start with exclusions in UTC: the program reads the start in local time and takes '
                      'out exact starts only; the reference reads the start in the exclusions\' zone',
}

SHOWN = 6  # differing occurrences shown per side and file

Occurrence = collections.namedtuple('Occurrence', 'start end title all_day')


def utc_text(moment):
    return moment.astimezone(pytz.utc).strftime('%Y-%m-%dT%H:%M:%SZ')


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


def compare(name, ours, theirs, window, failures, kept):
    ours = collections.Counter(o for o in ours if inside(o, window))
    try:
        theirs = collections.Counter(o for o in theirs() if inside(o, window))
    except Exception as error:  # the reference cannot read the file
        theirs = None
        difference = ['the reference cannot read it: %s: %s' % (type(error).__name__, error)]
    else:
        difference = []
        for side, extra in (('program only', ours - theirs), ('reference only', theirs - ours)):
            shown = sorted(extra.elements(), key=str)
            difference += ['  %s: %s' % (side, o) for o in shown[:SHOWN]]
            if len(shown) > SHOWN:
                difference.append('  %s: %d more' % (side, len(shown) - SHOWN))
    if name in KEPT:
        if difference:
            kept.append('%s: %s' % (name, KEPT[name]))
        else:
            failures.append('%s is listed as read otherwise, but both sides agree: remove it from KEPT' % name)
    elif difference:
        failures.append('%s differs from the reference (%d occurrences read by the program):\n%s'
                        % (name, sum(ours.values()), '\n'.join(difference)))
    return theirs is not None and not difference


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--corpus', required=True)
    parser.add_argument('--external', action='append', default=[])
    args = parser.parse_args()

    failures, kept, skipped = [], [], []
    agreed = 0
    corpus = sorted(glob.glob(os.path.join(args.corpus, '*.ics')))
    if not corpus:
        failures.append('no calendar files in %s' % args.corpus)
    ours = program(args.driver, corpus, CORPUS_WINDOW)
    for path in corpus:
        name = os.path.basename(path)
        agreed += compare(name, ours.get(name, []), lambda: reference(path, CORPUS_WINDOW), CORPUS_WINDOW, failures, kept)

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
            agreed += compare(name, mine, lambda: reference(path, window), window, failures, kept)

    print('%d files read alike' % agreed)
    if skipped:
        print('without events to compare: ' + ', '.join(skipped))
    for line in kept:
        print('read otherwise on purpose: ' + line)
    for line in failures:
        print('FAIL: ' + line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
