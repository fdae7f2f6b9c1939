"""What the program reads of a folder of reference files: the part the
reading comparisons (tests/library/compare_pdftotext.py,
tests/mail/compare_email.py) share."""
import json
import os
import subprocess


def program_readings(driver, kind, folders, wanted):
    """(path, reading) for each file under `folders` whose name `wanted`
    accepts, in name order, as `reading_driver <kind>` prints it. A folder
    that is not there, or no file at all, ends the comparison as failed."""
    missing = [folder for folder in folders if not os.path.isdir(folder)]
    if missing:
        raise SystemExit("no folder %s (is scripts/install-deps run?)" % " ".join(missing))
    paths = sorted(os.path.join(root, name) for folder in folders for root, _, names in os.walk(folder)
                   for name in names if wanted(name))
    if not paths:
        raise SystemExit("no file to compare under %s" % " ".join(folders))
    out = subprocess.run([driver, kind] + paths, check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    return list(zip(paths, (json.loads(line) for line in out.splitlines())))
