#!/usr/bin/env python3
"""Validates a GraphQL query against a schema given as gzipped introspection JSON.

usage: check_graphql.py SCHEMA_JSON_GZ < query
Prints one line per validation error as "error: <text>", then one line per
selected field as "field: <ParentType>.<name> <declared type>", then "done".
"""
import gzip
import json
import sys

from graphql import build_client_schema, parse, validate
from graphql.language import ast
from graphql.type import GraphQLList, GraphQLNonNull


def without_null_defaults(node):
    # graphql-core 2 does not parse a literal null default; no default is the same to a validator.
    if isinstance(node, dict):
        if node.get("defaultValue") == "null":
            node["defaultValue"] = None
        for v in node.values():
            without_null_defaults(v)
    elif isinstance(node, list):
        for v in node:
            without_null_defaults(v)


def named(t):
    while isinstance(t, (GraphQLNonNull, GraphQLList)):
        t = t.of_type
    return t


with gzip.open(sys.argv[1], "rt", encoding="utf-8") as f:
    doc = json.load(f)
without_null_defaults(doc)
schema = build_client_schema(doc["data"])
query = sys.stdin.read()
try:
    parsed = parse(query)
except Exception as e:  # a syntax error is one error line
    print("error: %s" % str(e).splitlines()[0])
    print("done")
    sys.exit(0)
for e in validate(schema, parsed):
    print("error: %s" % " ".join(str(e).split()))


def walk(selection_set, parent):
    for sel in selection_set.selections:
        if not isinstance(sel, ast.Field):
            continue
        field = parent.fields.get(sel.name.value) if hasattr(parent, "fields") else None
        if field is None:
            continue
        print("field: %s.%s %s" % (parent.name, sel.name.value, field.type))
        if sel.selection_set:
            walk(sel.selection_set, named(field.type))


for definition in parsed.definitions:
    if isinstance(definition, ast.OperationDefinition) and definition.operation == "query":
        walk(definition.selection_set, schema.get_query_type())
print("done")
