#!/usr/bin/python3
"""Compares the program's reading of mail headers with Python's email package.

    compare_email.py READING_DRIVER FOLDER...

Every message file under the folders (*.eml, and Python's own test messages
msg_*.txt) is read by the program (the driver serves its header fields as an
IMAP server would and prints what the mail reader makes of them) and by
Python's email package with its default policy. They must agree on:
  - the subject, with runs of white space taken as one space; a message
    without Subject reads "Sem assunto" in the program;
  - the sender's name and address: the program shows the From field as
    text, decoded; Python's address parser must find in that text the same
    name and address it finds in the field itself;
  - the date: the program shows the Date field as sent; it must denote the
    instant Python reads from it.
A difference kept on purpose is listed in KEPT, by file and field, with the
reason.
"""
import email
import email.policy
import email.utils
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_readings import program_readings  # noqa: E402

# (file name, field) -> why the program reads that field otherwise.
KEPT = {
    ("malformed-bad-bytes.eml", "subject"):
        "a word whose bytes are not text in its charset stays as sent; Python puts U+FFFD in their place",
    ("malformed-base64-alphabet.eml", "subject"):
        "a Base64 word with a character outside the alphabet stays as sent; Python shows its bare Base64",
    ("malformed-unpadded-base64.eml", "subject"):
        "Base64 is read strictly: a word whose last group lacks its padding stays as sent; Python pads it",
    ("two-subjects.eml", "subject"):
        "of two fields of one name the program keeps the later, as for every field; Python the first",
    ("unencoded-latin1.eml", "subject"):
        "a field that is not UTF-8 is read as ISO Latin-1; Python puts U+FFFD for each 8-bit byte",
    ("unencoded-latin1.eml", "from"):
        "a field that is not UTF-8 is read as ISO Latin-1; Python keeps each 8-bit byte undecoded",
    ("utf8-subject-latin1-from.eml", "from"):
        "a field that is not UTF-8 is read as ISO Latin-1; Python keeps each 8-bit byte undecoded",
    ("unencoded-utf8.eml", "from"):
        "unencoded UTF-8 is read as UTF-8; Python's address parser keeps its 8-bit bytes undecoded",
    ("outlook-name-comma.eml", "from"):
        "the From field is shown as decoded text, with no quoting added: a decoded comma in the name makes "
        "a parser of that text see two addresses, where a reader sees one name",
}


def spaces(text):
    return " ".join(text.split())


def addresses(header):
    return [(spaces(a.display_name), a.addr_spec) for a in header.addresses] if header is not None else []


def instant(text):
    try:
        return email.utils.parsedate_to_datetime(text) if text else None
    except (TypeError, ValueError):
        return None


def reference(path):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    date = msg["date"]
    return {
        "subject": spaces(str(msg["subject"])) if "subject" in msg else "Sem assunto",
        "from": addresses(msg["from"]),
        "date": date.datetime if date is not None else None,
    }


def program(reading):
    sender = email.policy.default.header_factory("from", reading["from"]) if reading["from"] else None
    return {"subject": spaces(reading["subject"]), "from": addresses(sender), "date": instant(reading["date"])}


def main():
    readings = program_readings(sys.argv[1], "mail", sys.argv[2:],
                                lambda name: name.endswith(".eml") or (name.startswith("msg_") and name.endswith(".txt")))
    failed = kept = 0
    for path, reading in readings:
        name = os.path.basename(path)
        if "error" in reading:
            failed += 1
            print("DIFFERS %s: the program read no header: %s" % (name, reading["error"]))
            continue
        theirs, mine = reference(path), program(reading)
        for field in ("subject", "from", "date"):
            why = KEPT.get((name, field))
            if mine[field] == theirs[field]:
                if why:
                    failed += 1
                    print("AGREES  %s %s, yet is listed as differing: drop it from KEPT" % (name, field))
            elif why:
                kept += 1
                print("kept    %s %s: %s" % (name, field, why))
            else:
                failed += 1
                print("DIFFERS %s %s:\n  program %r (shown %r)\n  python  %r"
                      % (name, field, mine[field], reading[field], theirs[field]))
    print("%d messages compared with Python's email package, %d differences kept, %d differ" % (len(readings), kept, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
