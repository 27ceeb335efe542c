#!/usr/bin/env python3
"""The trace's fields, written down twice for readers, held to what the program writes.

Every line of --trace for both checked shows (with a card and without) is checked against
docs/trace.schema.json, and the README's table of fields must name exactly the schema's
fields, in its order, each with the schema's description.

usage: trace_schema_test.py PROGRAM SCHEMA README
"""

import json
import re
import subprocess
import sys

import jsonschema


def leaves(schema, path=""):
    """The schema's fields as README rows: (dotted path, description), in the schema's order."""
    if "properties" in schema:
        for name, field in schema["properties"].items():
            yield from leaves(field, f"{path}.{name}" if path else name)
        return
    if schema.get("type") == "array" and "properties" in schema.get("items", {}):
        yield path, schema["description"]
        yield from leaves(schema["items"], path + "[]")
        return
    if "oneOf" in schema:
        yield path, schema["description"]
        for choice in schema["oneOf"]:
            if "properties" in choice:
                yield from leaves(choice, path)
        return
    yield path, schema["description"]


def readme_rows(readme):
    """The rows of the README's table of trace fields: (field, what it is)."""
    text = open(readme, encoding="utf-8").read()
    start = text.index("<!-- The trace's fields")
    rows = []
    for line in text[start:].splitlines()[1:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if cells[0] in ("field", "---"):
            continue
        rows.append((cells[0].strip("`"), cells[1]))
    return rows


def main():
    program, schema_path, readme = sys.argv[1:4]
    schema = json.load(open(schema_path, encoding="utf-8"))
    validator = jsonschema.Draft202012Validator(schema)
    failures = 0
    for keys in ("y25", "n"):
        run = subprocess.run(
            [program, "--headless", "--keys", keys, "--seed", "1", "--trace", "-"],
            capture_output=True, text=True, check=True, timeout=300)
        lines = run.stdout.splitlines()
        if len(lines) < 9000:
            print(f"--keys {keys}: only {len(lines)} lines")
            failures += 1
        for number, line in enumerate(lines):
            record = json.loads(line)
            if record["frame"] != number:
                print(f"--keys {keys}: line {number} is frame {record['frame']}")
                failures += 1
            for error in validator.iter_errors(record):
                where = "/".join(str(part) for part in error.absolute_path)
                print(f"--keys {keys}, frame {number}: {where}: {error.message}")
                failures += 1
                if failures > 20:
                    sys.exit(1)
    expected = [(f"`{path}`", re.sub(r"\s+", " ", text)) for path, text in leaves(schema)]
    got = [(f"`{path}`", text) for path, text in readme_rows(readme)]
    if got != expected:
        print("The README's table of trace fields differs from docs/trace.schema.json; it should be:")
        print("| field | what it is |\n|---|---|")
        for path, text in expected:
            print(f"| {path} | {text} |")
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
