"""Stand-in for the oracledb driver: answers the inspection script's catalogue queries for owner SCOTT
with fixed rows, and checks what the script passes to connect()."""

import os


class Error(Exception):
    pass


TABLES = [("DEPT",), ("EMP",)]

COLUMNS = [
    # table, column, data_type, char_length, precision, scale, data_length, nullable
    ("DEPT", "DEPTNO", "NUMBER", 0, 2, 0, 22, "N"),
    ("DEPT", "DNAME", "VARCHAR2", 14, None, None, 14, "Y"),
    ("EMP", "EMPNO", "NUMBER", 0, 4, 0, 22, "N"),
    ("EMP", "ENAME", "VARCHAR2", 10, None, None, 10, "Y"),
    ("EMP", "SAL", "NUMBER", 0, 7, 2, 22, "Y"),
    ("EMP", "HIREDATE", "DATE", 0, None, None, 7, "Y"),
    ("EMP", "MGR", "NUMBER", 0, 4, 0, 22, "Y"),
    ("EMP", "DEPTNO", "NUMBER", 0, 2, 0, 22, "Y"),
    ("EMP", "REGION_ID", "NUMBER", 0, None, None, 22, "Y"),
    ("EMP", "BADGE", "RAW", 0, None, None, 16, "Y"),
    ("BIN$X", "GONE", "NUMBER", 0, None, None, 22, "Y"),
]

CONSTRAINTS = [
    # table, name, type, column (in position order), referenced owner, referenced table
    ("DEPT", "PK_DEPT", "P", "DEPTNO", None, None),
    ("EMP", "FK_DEPTNO", "R", "DEPTNO", "SCOTT", "DEPT"),
    ("EMP", "FK_MGR", "R", "MGR", "SCOTT", "EMP"),
    ("EMP", "FK_REGION", "R", "REGION_ID", "HR", "REGIONS"),
    ("EMP", "PK_EMP", "P", "EMPNO", None, None),
    ("EMP", "UQ_NAME_DEPT", "U", "ENAME", None, None),
    ("EMP", "UQ_NAME_DEPT", "U", "DEPTNO", None, None),
]


class Cursor:
    def __init__(self):
        self.rows = []

    def execute(self, sql, owner=None):
        text = " ".join(sql.split()).lower()
        if owner != "SCOTT":
            self.rows = []
        elif text.startswith("select table_name from all_tables"):
            self.rows = list(TABLES)
        elif "from all_tab_columns" in text:
            self.rows = list(COLUMNS)
        elif "from all_constraints" in text:
            self.rows = list(CONSTRAINTS)
        else:
            raise Error("unexpected query: " + text)

    def fetchall(self):
        rows, self.rows = self.rows, []
        return rows

    def __iter__(self):
        return iter(self.fetchall())


class Connection:
    def cursor(self):
        return Cursor()

    def close(self):
        pass


def connect(user=None, password=None, dsn=None, tcp_connect_timeout=None):
    if tcp_connect_timeout != 15:
        raise Error("connect timeout not 15 s")
    if password != os.environ.get("TESSVAR_DB_PASSWORD"):
        raise Error("password not taken from the environment")
    if password != " tiger ":
        raise Error("ORA-01017: invalid username/password; logon denied")
    if dsn != "ora.example:1521/XEPDB1":
        raise Error("ORA-12154: could not resolve " + str(dsn))
    return Connection()
