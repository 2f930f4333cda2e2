#!/usr/bin/env python3
"""Reads the schema of a PostgreSQL or Oracle database, or of a folder of CSV files, and writes it as one
JSON object on standard output for tessvar's database import.

Command line (every option takes one value; an empty value, or one starting with "-", is a value):
  --dialect postgresql --host H --port P --user U --schema S --dbname D
  --dialect oracle     --host H --port P --user U --schema OWNER --dsn DSN
  --dialect csv        --csv-dir FOLDER
The database password is read from the environment variable TESSVAR_DB_PASSWORD; it is never taken
from the command line and never printed.

Standard error carries progress text; exit code 0 means success, 1 a failure (its reason on standard
error), 2 that the source holds no tables.
"""

import csv
import json
import os
import re
import sys

CONNECT_TIMEOUT_SECONDS = 15

OPTIONS = ("--dialect", "--host", "--port", "--user", "--schema", "--dbname", "--dsn", "--csv-dir")


class InspectionError(Exception):
    """A failure whose message is shown to the user; exit_code 1 or 2."""

    def __init__(self, message, exit_code=1):
        super().__init__(message)
        self.exit_code = exit_code


def progress(text):
    print(text, file=sys.stderr, flush=True)


def parse_arguments(argv):
    # By hand: argparse would take a value such as "-secret" or "--x" for an option of its own.
    values = {}
    i = 0
    while i < len(argv):
        option = argv[i]
        if option not in OPTIONS:
            raise InspectionError("Unknown argument: %s" % option)
        if i + 1 >= len(argv):
            raise InspectionError("Missing value for %s" % option)
        values[option[2:].replace("-", "_")] = argv[i + 1]
        i += 2
    return values


def missing_driver(module, package):
    return InspectionError("The Python module %s is missing: install the Debian package %s." % (module, package))


def name_unnamed_keys(constraints):
    """Gives every key a name, unique in its table, when the source has none."""
    taken = {}
    for c in constraints:
        if c.get("name"):
            taken.setdefault(c["table"], set()).add(c["name"])
    prefixes = {"PRIMARY KEY": "pk", "UNIQUE": "uq", "FOREIGN KEY": "fk"}
    for c in constraints:
        if c.get("name"):
            continue
        used = taken.setdefault(c["table"], set())
        base = "%s_%s" % (prefixes.get(c["type"], "key"), c["table"])
        name, n = base, 2
        while name in used:
            name, n = "%s_%d" % (base, n), n + 1
        used.add(name)
        c["name"] = name


def no_tables(where):
    return InspectionError("No tables found %s." % where, exit_code=2)


# ---------------------------------------------------------------------------------------------- CSV

INTEGER_TEXT = re.compile(r"^[+-]?[0-9]+$")
REAL_TEXT = re.compile(r"^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$")


def guess_type(values):
    """INTEGER, REAL or TEXT (the CSV dialect's types) from the non-empty values of one column."""
    present = [v.strip() for v in values if v.strip() != ""]
    if not present:
        return "TEXT"
    if all(INTEGER_TEXT.match(v) for v in present):
        return "INTEGER"
    if all(REAL_TEXT.match(v) for v in present):
        return "REAL"
    return "TEXT"


def read_csv_table(path):
    with open(path, newline="", encoding="utf-8-sig", errors="replace") as f:
        reader = csv.reader(f)
        header = next(reader, [])
        names = [h.strip() or "column_%d" % (i + 1) for i, h in enumerate(header)]
        kinds = [[] for _ in names]
        for row in reader:
            for i, value in enumerate(row[: len(names)]):
                kinds[i].append(value)
    return [{"name": n, "type": guess_type(v)} for n, v in zip(names, kinds)]


def inspect_csv(args):
    folder = args.get("csv_dir", "")
    if not folder or not os.path.isdir(folder):
        raise InspectionError('The CSV directory "%s" does not exist.' % folder)
    files = sorted(f for f in os.listdir(folder)
                   if f.lower().endswith(".csv") and os.path.isfile(os.path.join(folder, f)))
    if not files:
        raise no_tables("in the CSV directory %s" % folder)
    tables = []
    for f in files:
        progress("Reading %s" % f)
        try:
            columns = read_csv_table(os.path.join(folder, f))
        except (OSError, csv.Error) as e:
            raise InspectionError("Could not read %s: %s" % (f, e))
        tables.append({"name": f[:-4], "columns": columns})
    return {"meta": {"dialect": "csv", "source": folder}, "tables": tables, "constraints": []}


# --------------------------------------------------------------------------------------- PostgreSQL

PG_TABLES = """
SELECT c.oid, c.relname
FROM pg_catalog.pg_class c
JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = %s AND c.relkind IN ('r', 'p') AND NOT c.relispartition
ORDER BY c.relname
"""

PG_COLUMNS = """
SELECT a.attrelid, a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), NOT a.attnotnull
FROM pg_catalog.pg_attribute a
WHERE a.attrelid = ANY(%s) AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY a.attrelid, a.attnum
"""

# Key columns in key order; a foreign key of a partition repeats its parent's and is left out.
PG_CONSTRAINTS = """
SELECT k.conrelid, k.conname, k.contype,
       ARRAY(SELECT a.attname FROM unnest(k.conkey) WITH ORDINALITY AS u(num, pos)
             JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.num
             ORDER BY u.pos),
       rn.nspname, rc.relname,
       ARRAY(SELECT a.attname FROM unnest(k.confkey) WITH ORDINALITY AS u(num, pos)
             JOIN pg_catalog.pg_attribute a ON a.attrelid = k.confrelid AND a.attnum = u.num
             ORDER BY u.pos)
FROM pg_catalog.pg_constraint k
LEFT JOIN pg_catalog.pg_class rc ON rc.oid = k.confrelid
LEFT JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace
WHERE k.conrelid = ANY(%s) AND k.contype IN ('p', 'u', 'f') AND k.conparentid = 0
ORDER BY k.conrelid, k.conname
"""

CONSTRAINT_TYPES = {"p": "PRIMARY KEY", "u": "UNIQUE", "f": "FOREIGN KEY"}


def inspect_postgresql(args, password):
    try:
        import psycopg2
    except ImportError:
        raise missing_driver("psycopg2", "python3-psycopg2")
    schema = args.get("schema", "")
    host, port, dbname = args.get("host", ""), args.get("port", ""), args.get("dbname", "")
    progress("Connecting to PostgreSQL at %s:%s..." % (host, port))
    params = {"host": host, "port": port, "user": args.get("user", ""), "dbname": dbname,
              "connect_timeout": CONNECT_TIMEOUT_SECONDS, "application_name": "tessvar schema import"}
    if password:
        params["password"] = password
    try:
        connection = psycopg2.connect(**{k: v for k, v in params.items() if v != ""})
    except psycopg2.Error as e:
        raise InspectionError("Could not connect to PostgreSQL: %s" % str(e).strip())
    try:
        connection.set_session(readonly=True, autocommit=True)
        with connection.cursor() as cursor:
            progress("Reading tables of schema %s..." % schema)
            cursor.execute(PG_TABLES, (schema,))
            tables = cursor.fetchall()
            if not tables:
                raise no_tables('in schema "%s"' % schema)
            oids = [oid for oid, _ in tables]
            names = dict(tables)
            progress("Reading columns of %d tables..." % len(tables))
            cursor.execute(PG_COLUMNS, (oids,))
            columns = {oid: [] for oid in oids}
            for oid, name, type_text, nullable in cursor.fetchall():
                columns[oid].append({"name": name, "type": type_text, "nullable": nullable})
            progress("Reading keys...")
            cursor.execute(PG_CONSTRAINTS, (oids,))
            constraints = []
            for oid, name, kind, cols, ref_schema, ref_name, ref_cols in cursor.fetchall():
                c = {"type": CONSTRAINT_TYPES[kind], "name": name, "table": names[oid], "columns": list(cols)}
                if kind == "f":
                    c["ref_table"] = ref_name if ref_schema == schema else "%s.%s" % (ref_schema, ref_name)
                    c["ref_columns"] = list(ref_cols)
                constraints.append(c)
    except psycopg2.Error as e:
        raise InspectionError("Could not read the PostgreSQL catalogue: %s" % str(e).strip())
    finally:
        connection.close()
    name_unnamed_keys(constraints)
    result_tables = [{"name": names[oid], "columns": columns[oid]} for oid in oids]
    return {"meta": {"dialect": "postgresql", "database": dbname, "schema": schema},
            "tables": result_tables, "constraints": constraints}


# ------------------------------------------------------------------------------------------- Oracle

ORA_TABLES = """
SELECT table_name FROM all_tables
WHERE owner = :owner AND dropped = 'NO' AND nested = 'NO' AND secondary = 'N'
  AND (iot_type IS NULL OR iot_type = 'IOT')
ORDER BY table_name
"""

ORA_COLUMNS = """
SELECT c.table_name, c.column_name, c.data_type, c.char_length, c.data_precision, c.data_scale,
       c.data_length, c.nullable
FROM all_tab_columns c
JOIN all_tables t ON t.owner = c.owner AND t.table_name = c.table_name
WHERE c.owner = :owner
ORDER BY c.table_name, c.column_id
"""

ORA_CONSTRAINTS = """
SELECT k.table_name, k.constraint_name, k.constraint_type, cc.column_name, r.owner, r.table_name
FROM all_constraints k
JOIN all_cons_columns cc ON cc.owner = k.owner AND cc.constraint_name = k.constraint_name
                        AND cc.table_name = k.table_name
LEFT JOIN all_constraints r ON r.owner = k.r_owner AND r.constraint_name = k.r_constraint_name
WHERE k.owner = :owner AND k.constraint_type IN ('P', 'U', 'R')
ORDER BY k.table_name, k.constraint_name, cc.position
"""

ORACLE_TYPES = {"P": "PRIMARY KEY", "U": "UNIQUE", "R": "FOREIGN KEY"}


def oracle_type_text(data_type, char_length, precision, scale, data_length):
    if data_type in ("VARCHAR2", "NVARCHAR2", "CHAR", "NCHAR") and char_length:
        return "%s(%d)" % (data_type, char_length)
    if data_type == "NUMBER" and precision is not None:
        return "NUMBER(%d,%d)" % (precision, scale) if scale else "NUMBER(%d)" % precision
    if data_type == "RAW" and data_length:
        return "RAW(%d)" % data_length
    return data_type


def inspect_oracle(args, password):
    try:
        import oracledb
    except ImportError:
        raise missing_driver("oracledb", "python3-oracledb")
    owner = args.get("schema", "")
    dsn = args.get("dsn", "") or "%s:%s" % (args.get("host", ""), args.get("port", ""))
    progress("Connecting to Oracle at %s..." % dsn)
    try:
        connection = oracledb.connect(user=args.get("user", ""), password=password, dsn=dsn,
                                      tcp_connect_timeout=CONNECT_TIMEOUT_SECONDS)
    except oracledb.Error as e:
        raise InspectionError("Could not connect to Oracle: %s" % str(e).strip())
    try:
        cursor = connection.cursor()
        progress("Reading tables of owner %s..." % owner)
        cursor.execute(ORA_TABLES, owner=owner)
        names = [row[0] for row in cursor.fetchall()]
        if not names and owner != owner.upper():
            # Unquoted Oracle names are stored in upper case.
            owner = owner.upper()
            cursor.execute(ORA_TABLES, owner=owner)
            names = [row[0] for row in cursor.fetchall()]
        if not names:
            raise no_tables('for owner "%s"' % owner)
        progress("Reading columns of %d tables..." % len(names))
        columns = {name: [] for name in names}
        cursor.execute(ORA_COLUMNS, owner=owner)
        for table, column, data_type, char_length, precision, scale, data_length, nullable in cursor:
            if table in columns:
                columns[table].append({"name": column,
                                       "type": oracle_type_text(data_type, char_length, precision, scale,
                                                                data_length),
                                       "nullable": nullable == "Y"})
        progress("Reading keys...")
        cursor.execute(ORA_CONSTRAINTS, owner=owner)
        constraints, by_key = [], {}
        for table, name, kind, column, ref_owner, ref_table in cursor:
            if table not in columns:
                continue
            key = (table, name)
            if key not in by_key:
                c = {"type": ORACLE_TYPES[kind], "name": name, "table": table, "columns": []}
                if kind == "R":
                    c["ref_table"] = ref_table if ref_owner == owner else "%s.%s" % (ref_owner, ref_table)
                by_key[key] = c
                constraints.append(c)
            by_key[key]["columns"].append(column)
    except oracledb.Error as e:
        raise InspectionError("Could not read the Oracle catalogue: %s" % str(e).strip())
    finally:
        connection.close()
    name_unnamed_keys(constraints)
    return {"meta": {"dialect": "oracle", "dsn": dsn, "schema": owner},
            "tables": [{"name": n, "columns": columns[n]} for n in names], "constraints": constraints}


# --------------------------------------------------------------------------------------------- main

def main(argv):
    if hasattr(sys.stderr, "reconfigure"):
        sys.stderr.reconfigure(encoding="utf-8", errors="replace")
    password = os.environ.get("TESSVAR_DB_PASSWORD", "")
    try:
        args = parse_arguments(argv)
        dialect = args.get("dialect", "")
        if dialect == "postgresql":
            schema = inspect_postgresql(args, password)
        elif dialect == "oracle":
            schema = inspect_oracle(args, password)
        elif dialect == "csv":
            schema = inspect_csv(args)
        else:
            raise InspectionError("Unknown dialect: %s" % dialect)
    except InspectionError as e:
        message = str(e)
        if password:
            message = message.replace(password, "***")
        print(message, file=sys.stderr, flush=True)
        return e.exit_code
    progress("Read %d tables and %d keys." % (len(schema["tables"]), len(schema["constraints"])))
    # ASCII with escapes: the editor reads UTF-8 whatever the console's code page.
    json.dump(schema, sys.stdout, ensure_ascii=True)
    sys.stdout.write("\n")
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
