#!/usr/bin/env python3
"""Validates JSON documents against a peer's published JSON Schema.

usage: check_schema.py SCHEMA_FILE [DEF_NAME]
Reads one JSON document per line on stdin and prints one line per
document: "ok", or "invalid: <reason>". DEF_NAME validates against
#/$defs/DEF_NAME instead of the schema's root.
"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
if len(sys.argv) > 2:
    schema = {"$schema": schema.get("$schema"), "$ref": "#/$defs/" + sys.argv[2], "$defs": schema["$defs"]}
validator = jsonschema.Draft202012Validator(schema)
for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    try:
        doc = json.loads(line)
    except ValueError as e:
        print("invalid: not JSON: %s" % e)
        continue
    err = jsonschema.exceptions.best_match(validator.iter_errors(doc))
    print("ok" if err is None else "invalid: %s at %s" % (err.message[:300], "/".join(map(str, err.absolute_path))))
    sys.stdout.flush()
