/*
 * Answers questions about a database or file dialect from fixed tables: its canonical name,
 * default integer type, table options and data types. The other public functions first pass the
 * caller's text through canonicalDialectName, then compare or look up the exact canonical
 * spelling, so "postgres" and "PostgreSQL" reach the same entries. A dialect's name therefore
 * stands in several places that must agree letter for letter. Unknown names raise no error but
 * give an empty list or the text "undefined". The tables do not change once built, so calls may
 * come in any order.
 */
#include "model/DialectCatalogue.h"

#include <QHash>

namespace {

// Plain pointers to string literals, so the option tables below need no QString until
// toDescriptors converts them on request.
struct OptionPair {
    const char* key;
    const char* label;
};

// Row order is the order in which callers receive the options. Labels are written out because they
// do not always follow from the key: charset is shown as "Character Set".
const OptionPair kMySqlOptions[] = {
    {"engine", "Engine"},         {"charset", "Character Set"},         {"collation", "Collation"},
    {"row_format", "Row Format"}, {"auto_increment", "Auto Increment"},
};
// The tablespace row has the same key and label as Oracle's, but the tables share nothing; a
// change to one does not reach the other.
const OptionPair kPostgreSqlOptions[] = {
    {"tablespace", "Tablespace"},     {"fillfactor", "Fillfactor"}, {"unlogged", "Unlogged"},
    {"partition_by", "Partition By"}, {"inherits", "Inherits"},
};
// The key compression is used for Parquet as well, so a key by itself does not identify the
// dialect it belongs to.
const OptionPair kOracleOptions[] = {
    {"tablespace", "Tablespace"},
    {"pctfree", "Pctfree"},
    {"logging", "Logging"},
    {"compression", "Compression"},
};
const OptionPair kSqlServerOptions[] = {
    {"filegroup", "Filegroup"},
    {"data_compression", "Data Compression"},
    {"lock_escalation", "Lock Escalation"},
};
const OptionPair kSqliteOptions[] = {
    {"without_rowid", "Without Rowid"},
    {"strict", "Strict"},
};
// The key data_format carries the shorter label "Format", another case where the label cannot be
// worked out from the key.
const OptionPair kDatabricksOptions[] = {
    {"location", "Location"},
    {"data_format", "Format"},
    {"partitioned_by", "Partitioned By"},
    {"clustered_by", "Clustered By"},
};
const OptionPair kParquetOptions[] = {
    {"compression", "Compression"},
    {"row_group_size", "Row Group Size"},
};
const OptionPair kCsvOptions[] = {
    {"delimiter", "Delimiter"},
    {"encoding", "Encoding"},
    {"header", "Header"},
    {"quote", "Quote"},
};

// Taking the array by reference lets the compiler deduce N, so rows can be added or removed with
// no count to update; for kSqliteOptions N is 2. A plain pointer would not match this parameter.
// Each call builds a new list, which the caller may change without affecting the tables.
template <std::size_t N> QList<TableOptionDescriptor> toDescriptors(const OptionPair (&pairs)[N])
{
    QList<TableOptionDescriptor> result;
    // The cast is there because N is unsigned while Qt's container sizes are signed. Reserving up
    // front means the list is allocated once.
    result.reserve(static_cast<qsizetype>(N));
    // fromLatin1 turns each byte into one character, so keys and labels must stay within Latin-1;
    // UTF-8 text beyond ASCII would come out garbled.
    for (const OptionPair& pair : pairs)
        result.append(TableOptionDescriptor{QString::fromLatin1(pair.key), QString::fromLatin1(pair.label)});
    return result;
}

// Maps accepted spellings to canonical names. Keys must be lower case, because
// canonicalDialectName lowers its input before the lookup, and an entry with a capital would never
// be found. The lower-case form of each canonical name is itself a key, so a name that is already
// canonical, or differs only in case, maps to the right spelling.
const QHash<QString, QString>& dialectAliasTable()
{
    // Built on the first call and kept for the rest of the run; C++ guarantees that this
    // initialization happens once even with several threads.
    static const QHash<QString, QString> table{
        {QStringLiteral("conceptual er"), QStringLiteral("Conceptual ER")},
        {QStringLiteral("conceptual"), QStringLiteral("Conceptual ER")},
        {QStringLiteral("csv files"), QStringLiteral("CSV files")},
        {QStringLiteral("csv"), QStringLiteral("CSV files")},
        {QStringLiteral("parquet"), QStringLiteral("Parquet")},
        {QStringLiteral("databricks"), QStringLiteral("Databricks")},
        {QStringLiteral("duckdb"), QStringLiteral("DuckDB")},
        {QStringLiteral("mysql"), QStringLiteral("MySQL")},
        {QStringLiteral("oracle"), QStringLiteral("Oracle")},
        {QStringLiteral("postgresql"), QStringLiteral("PostgreSQL")},
        {QStringLiteral("postgres"), QStringLiteral("PostgreSQL")},
        {QStringLiteral("sqlite"), QStringLiteral("SQLite")},
        {QStringLiteral("sql server"), QStringLiteral("SQL Server")},
        {QStringLiteral("sqlserver"), QStringLiteral("SQL Server")},
        {QStringLiteral("mssql"), QStringLiteral("SQL Server")},
    };
    return table;
}

// Lists the type names of each dialect under its canonical name. The keys must match the values of
// the alias table exactly, as QHash compares strings with regard to case. Names carry no sizes: it
// is "VARCHAR", not "VARCHAR(20)".
const QHash<QString, QStringList>& dialectDataTypeTable()
{
    // Conceptual ER is listed with an empty list, which gives callers the same result as a dialect
    // that is not in the table. The lists are returned in the order written, with no sorting
    // later, so a new type should be placed where it is meant to appear; Parquet, for instance,
    // has INT_8 before INT_16.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("Conceptual ER"), QStringList()},
        {QStringLiteral("CSV files"), {"INTEGER", "REAL", "TEXT"}},
        {QStringLiteral("Parquet"),
         {"BOOLEAN",
          "BSON",
          "BYTE_ARRAY",
          "DATE",
          "DECIMAL",
          "DOUBLE",
          "ENUM",
          "FIXED_LEN_BYTE_ARRAY",
          "FLOAT",
          "FLOAT16",
          "GEOGRAPHY",
          "GEOMETRY",
          "INT32",
          "INT64",
          "INT96",
          "INT_8",
          "INT_16",
          "INT_32",
          "INT_64",
          "INTEGER",
          "INTERVAL",
          "JSON",
          "LIST",
          "MAP",
          "STRING",
          "TIME",
          "TIME_MICROS",
          "TIME_MILLIS",
          "TIME_NANOS",
          "TIMESTAMP",
          "TIMESTAMP_MICROS",
          "TIMESTAMP_MILLIS",
          "TIMESTAMP_NANOS",
          "UINT_8",
          "UINT_16",
          "UINT_32",
          "UINT_64",
          "UUID",
          "UTF8",
          "VARIANT"}},
        {QStringLiteral("Databricks"),
         {"ARRAY",         "BIGINT",   "BINARY",  "BOOLEAN", "BYTE",      "CHAR",      "DATE",
          "DEC",           "DECIMAL",  "DOUBLE",  "FLOAT",   "GEOGRAPHY", "GEOMETRY",  "INT",
          "INTEGER",       "INTERVAL", "LONG",    "MAP",     "NUMERIC",   "OBJECT",    "REAL",
          "SHORT",         "SMALLINT", "STRING",  "STRUCT",  "TIME",      "TIMESTAMP", "TIMESTAMP_LTZ",
          "TIMESTAMP_NTZ", "TINYINT",  "VARCHAR", "VARIANT", "VOID"}},
        {QStringLiteral("DuckDB"), {"ARRAY",        "BIGINT",
                                    "BIGNUM",       "BINARY",
                                    "BIT",          "BITSTRING",
                                    "BLOB",         "BOOL",
                                    "BOOLEAN",      "BPCHAR",
                                    "BYTEA",        "CHAR",
                                    "DATE",         "DATETIME",
                                    "DECIMAL",      "DOUBLE",
                                    "ENUM",         "FLOAT",
                                    "FLOAT4",       "FLOAT8",
                                    "GEOMETRY",     "HUGEINT",
                                    "INT",          "INT1",
                                    "INT2",         "INT4",
                                    "INT8",         "INT16",
                                    "INT32",        "INT64",
                                    "INT128",       "INTEGER",
                                    "INTERVAL",     "JSON",
                                    "LIST",         "LOGICAL",
                                    "LONG",         "MAP",
                                    "NUMERIC",      "REAL",
                                    "SHORT",        "SIGNED",
                                    "SMALLINT",     "STRING",
                                    "STRUCT",       "TEXT",
                                    "TIME",         "TIME WITH TIME ZONE",
                                    "TIMESTAMP",    "TIMESTAMP WITH TIME ZONE",
                                    "TIMESTAMP_MS", "TIMESTAMP_NS",
                                    "TIMESTAMP_S",  "TIMESTAMPTZ",
                                    "TIMETZ",       "TINYINT",
                                    "UBIGINT",      "UHUGEINT",
                                    "UINT8",        "UINT16",
                                    "UINT32",       "UINT64",
                                    "UINT128",      "UINTEGER",
                                    "UNION",        "USMALLINT",
                                    "UTINYINT",     "UUID",
                                    "VARBINARY",    "VARCHAR",
                                    "VARIANT"}},
        {QStringLiteral("MySQL"),
         {"BIGINT",
          "BINARY",
          "BIT",
          "BLOB",
          "BOOL",
          "BOOLEAN",
          "CHAR",
          "DATE",
          "DATETIME",
          "DEC",
          "DECIMAL",
          "DOUBLE",
          "DOUBLE PRECISION",
          "ENUM",
          "FIXED",
          "FLOAT",
          "GEOMETRY",
          "GEOMETRYCOLLECTION",
          "INT",
          "INTEGER",
          "JSON",
          "LINESTRING",
          "LONGBLOB",
          "LONGTEXT",
          "MEDIUMBLOB",
          "MEDIUMINT",
          "MEDIUMTEXT",
          "MULTILINESTRING",
          "MULTIPOINT",
          "MULTIPOLYGON",
          "NUMERIC",
          "POINT",
          "POLYGON",
          "REAL",
          "SET",
          "SMALLINT",
          "TEXT",
          "TIME",
          "TIMESTAMP",
          "TINYBLOB",
          "TINYINT",
          "TINYTEXT",
          "VARBINARY",
          "VARCHAR",
          "VECTOR",
          "YEAR"}},
        {QStringLiteral("Oracle"),
         {"BFILE",
          "BINARY_DOUBLE",
          "BINARY_FLOAT",
          "BLOB",
          "BOOLEAN",
          "CHAR",
          "CLOB",
          "DATE",
          "FLOAT",
          "INTERVAL DAY TO SECOND",
          "INTERVAL YEAR TO MONTH",
          "JSON",
          "LONG",
          "LONG RAW",
          "NCHAR",
          "NCLOB",
          "NUMBER",
          "NVARCHAR2",
          "RAW",
          "ROWID",
          "SDO_GEOMETRY",
          "TIMESTAMP",
          "TIMESTAMP WITH LOCAL TIME ZONE",
          "TIMESTAMP WITH TIME ZONE",
          "UROWID",
          "VARCHAR2",
          "VECTOR",
          "XMLTYPE"}},
        {QStringLiteral("PostgreSQL"),
         {"ARRAY",
          "BIGINT",
          "BIGSERIAL",
          "BIT",
          "BIT VARYING",
          "BOOL",
          "BOOLEAN",
          "BOX",
          "BYTEA",
          "CHAR",
          "CHARACTER",
          "CHARACTER VARYING",
          "CIDR",
          "CIRCLE",
          "CITEXT",
          "DATE",
          "DATERANGE",
          "DATEMULTIRANGE",
          "DECIMAL",
          "DOUBLE PRECISION",
          "FLOAT",
          "FLOAT4",
          "FLOAT8",
          "GEOGRAPHY",
          "GEOMETRY",
          "HSTORE",
          "INET",
          "INT",
          "INT2",
          "INT4",
          "INT4RANGE",
          "INT4MULTIRANGE",
          "INT8",
          "INT8RANGE",
          "INT8MULTIRANGE",
          "INTEGER",
          "INTERVAL",
          "JSON",
          "JSONB",
          "JSONPATH",
          "LINE",
          "LSEG",
          "LTREE",
          "MACADDR",
          "MACADDR8",
          "MONEY",
          "NUMERIC",
          "NUMRANGE",
          "NUMMULTIRANGE",
          "PATH",
          "PG_LSN",
          "PG_SNAPSHOT",
          "POINT",
          "POLYGON",
          "REAL",
          "SERIAL",
          "SERIAL2",
          "SERIAL4",
          "SERIAL8",
          "SMALLSERIAL",
          "SMALLINT",
          "TEXT",
          "TIME",
          "TIME WITH TIME ZONE",
          "TIME WITHOUT TIME ZONE",
          "TIMESTAMP",
          "TIMESTAMP WITH TIME ZONE",
          "TIMESTAMP WITHOUT TIME ZONE",
          "TIMESTAMPTZ",
          "TIMETZ",
          "TSRANGE",
          "TSMULTIRANGE",
          "TSTZRANGE",
          "TSTZMULTIRANGE",
          "TSQUERY",
          "TSVECTOR",
          "TXID_SNAPSHOT",
          "UUID",
          "VARBIT",
          "VARCHAR",
          "XML"}},
        {QStringLiteral("SQLite"),
         {"BIGINT",
          "BLOB",
          "BOOLEAN",
          "CHARACTER",
          "CLOB",
          "DATE",
          "DATETIME",
          "DECIMAL",
          "DOUBLE",
          "DOUBLE PRECISION",
          "FLOAT",
          "INT",
          "INT2",
          "INT8",
          "INTEGER",
          "MEDIUMINT",
          "NATIVE CHARACTER",
          "NCHAR",
          "NUMERIC",
          "NVARCHAR",
          "REAL",
          "SMALLINT",
          "TEXT",
          "TINYINT",
          "UNSIGNED BIG INT",
          "VARCHAR",
          "VARYING CHARACTER"}},
        {QStringLiteral("SQL Server"),
         {"BIGINT",
          "BINARY",
          "BIT",
          "CHAR",
          "CURSOR",
          "DATE",
          "DATETIME",
          "DATETIME2",
          "DATETIMEOFFSET",
          "DECIMAL",
          "FLOAT",
          "GEOGRAPHY",
          "GEOMETRY",
          "HIERARCHYID",
          "IMAGE",
          "INT",
          "JSON",
          "MONEY",
          "NCHAR",
          "NTEXT",
          "NUMERIC",
          "NVARCHAR",
          "REAL",
          "ROWVERSION",
          "SMALLDATETIME",
          "SMALLINT",
          "SMALLMONEY",
          "SQL_VARIANT",
          "SYSNAME",
          "TABLE",
          "TEXT",
          "TIME",
          "TIMESTAMP",
          "TINYINT",
          "UNIQUEIDENTIFIER",
          "VARBINARY",
          "VARCHAR",
          "VECTOR",
          "XML"}},
    };
    // Returned by reference, so a lookup does not copy the table.
    return table;
}

} // namespace

// Trims the text and looks it up without regard to case: " MSSQL " becomes "mssql" and then "SQL
// Server". Passing a result through again changes nothing, so callers may hand over either raw or
// canonical names.
QString canonicalDialectName(const QString& text)
{
    // Kept apart from the lower-case form, since the fallback has to return the caller's own
    // capitals.
    const QString trimmed = text.trimmed();
    const auto& aliases = dialectAliasTable();
    // QString::toLower does not depend on the system locale, so "SQLITE" finds its entry under any
    // language setting. Only outer spaces are removed; "sql  server" with two inner spaces finds
    // nothing.
    const auto it = aliases.constFind(trimmed.toLower());
    // An unknown name is handed back trimmed rather than rejected, so "MyDialect" stays
    // "MyDialect"; empty text stays empty.
    return it != aliases.constEnd() ? it.value() : trimmed;
}

// Each real type returned here also appears in that dialect's list in dialectDataTypeTable; keep
// it so when changing either, or the default would be a type that the list does not offer.
QString defaultIntegerType(const QString& dialect)
{
    // Needed because the comparisons below are case-sensitive and know only canonical names; a raw
    // "postgres" would fall through to the end.
    const QString name = canonicalDialectName(dialect);
    if (name == QLatin1String("CSV files") || name == QLatin1String("SQLite"))
        return QStringLiteral("INTEGER");
    if (name == QLatin1String("Parquet"))
        return QStringLiteral("INT64");
    if (name == QLatin1String("Databricks") || name == QLatin1String("DuckDB") ||
        name == QLatin1String("MySQL") || name == QLatin1String("PostgreSQL") ||
        name == QLatin1String("SQL Server"))
        return QStringLiteral("BIGINT");
    // Oracle's type list has no INTEGER or BIGINT, so the general number type is used.
    // isNumericType counts NUMBER as numeric, so sizes added to it are precision and scale, unlike
    // those of BIGINT.
    if (name == QLatin1String("Oracle"))
        return QStringLiteral("NUMBER");
    // Reached for Conceptual ER, which has no types of its own, and for unknown or empty names.
    // The result is ordinary non-empty text, so a test with isEmpty does not detect this case.
    return QStringLiteral("undefined");
}

// Picks the option table by canonical name and converts it anew on each call. A new dialect needs
// both a table above and a branch here; a table alone has no effect.
QList<TableOptionDescriptor> tableOptionDescriptors(const QString& dialect)
{
    const QString name = canonicalDialectName(dialect);
    if (name == QLatin1String("MySQL"))
        return toDescriptors(kMySqlOptions);
    if (name == QLatin1String("PostgreSQL"))
        return toDescriptors(kPostgreSqlOptions);
    if (name == QLatin1String("Oracle"))
        return toDescriptors(kOracleOptions);
    // The alias table leads "sqlserver" and "mssql" here too, so no further spellings need
    // testing.
    if (name == QLatin1String("SQL Server"))
        return toDescriptors(kSqlServerOptions);
    if (name == QLatin1String("SQLite"))
        return toDescriptors(kSqliteOptions);
    if (name == QLatin1String("Databricks"))
        return toDescriptors(kDatabricksOptions);
    if (name == QLatin1String("Parquet"))
        return toDescriptors(kParquetOptions);
    if (name == QLatin1String("CSV files"))
        return toDescriptors(kCsvOptions);
    // DuckDB and Conceptual ER end here although they are known dialects, so an empty list does
    // not prove that the name was unknown.
    return {};
}

// Accepts any spelling the alias table knows; "csv" gives INTEGER, REAL and TEXT.
QStringList dataTypesForDialect(const QString& dialect)
{
    // QHash::value returns an empty list for a missing key and inserts nothing, so unknown names
    // leave the shared table as it was. The returned QStringList is implicitly shared: returning
    // it is cheap, and a caller that changes it gets its own copy.
    return dialectDataTypeTable().value(canonicalDialectName(dialect));
}
