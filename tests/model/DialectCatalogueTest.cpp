/*
 * Tests the catalogue of database dialects: their display names, default integer types, data type
 * lists and table options. Callers may pass a dialect in different spellings, and the lookups are
 * expected to resolve them just as canonicalDialectName does, so the tables below mix aliases,
 * case and padding on purpose. A name that is not recognised is no error; the lookups then answer
 * as for "Conceptual ER", with no types, no options and "undefined" as the integer type. Counts,
 * order and labels are pinned as literals, so a change to the catalogue needs a matching change
 * here.
 */
#include "TestRegistry.h"

#include "model/DialectCatalogue.h"

#include <QSet>
#include <QtTest>

class DialectCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void canonicalName_data();
    void canonicalName();
    void defaultInteger_data();
    void defaultInteger();
    void dataTypeLists_data();
    void dataTypeLists();
    void dataTypeOrderIsStored();
    void dataTypesRepeatable();
    void tableOptions_data();
    void tableOptions();
    void sharedOptionKeysHaveSameLabel();
    void unknownDialectAnswersLikeConceptual_data();
    void unknownDialectAnswersLikeConceptual();
};

// Matching ignores case and outer white space, and known aliases lead to one display name. Other
// text comes back trimmed but otherwise unchanged.
void DialectCatalogueTest::canonicalName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("postgres padded") << "  Postgres  "
                                     << "PostgreSQL";
    QTest::newRow("postgresql") << "postgresql"
                                << "PostgreSQL";
    QTest::newRow("MSSQL") << "MSSQL"
                           << "SQL Server";
    QTest::newRow("sqlserver") << "sqlserver"
                               << "SQL Server";
    QTest::newRow("sql server") << "sql server"
                                << "SQL Server";
    QTest::newRow("conceptual") << "Conceptual"
                                << "Conceptual ER";
    QTest::newRow("conceptual er") << "CONCEPTUAL ER"
                                   << "Conceptual ER";
    QTest::newRow("csv") << "CSV"
                         << "CSV files";
    QTest::newRow("csv files") << "Csv Files"
                               << "CSV files";
    QTest::newRow("mysql lower") << "mysql"
                                 << "MySQL";
    QTest::newRow("mysql upper") << "MYSQL"
                                 << "MySQL";
    // A display name must map to itself, so applying the function twice is harmless.
    QTest::newRow("mysql display") << "MySQL"
                                   << "MySQL";
    QTest::newRow("parquet") << "PARQUET"
                             << "Parquet";
    QTest::newRow("databricks") << "DataBricks"
                                << "Databricks";
    QTest::newRow("duckdb") << "duckDB"
                            << "DuckDB";
    QTest::newRow("oracle") << "ORACLE"
                            << "Oracle";
    QTest::newRow("sqlite") << "sqlite"
                            << "SQLite";
    // Tabs and line breaks count as white space too, not just blanks.
    QTest::newRow("tab and newline") << "\tsqlite\n"
                                     << "SQLite";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    // The case is kept because the name may be shown to the user; lowering it for the comparison
    // must not leak into the result.
    QTest::newRow("unknown keeps case") << "  Sybase ASE  "
                                        << "Sybase ASE";
    // Inner blanks are not collapsed, so this is an unknown dialect and not SQL Server.
    QTest::newRow("doubled inner space") << "sql  server"
                                         << "sql  server";
    // An alias has to match as a whole. A shortened form is not completed to "PostgreSQL".
    QTest::newRow("prefix is not alias") << "postgre"
                                         << "postgre";
}

void DialectCatalogueTest::canonicalName()
{
    QFETCH(QString, text);
    QTEST(canonicalDialectName(text), "expected");
}

// Some rows use an alias or padding instead of the display name, which shows that the lookup
// normalises its argument itself and callers need not do it first.
void DialectCatalogueTest::defaultInteger_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("expected");

    // "undefined" is a literal type name here and not an empty string, so callers cannot detect
    // this case with isEmpty().
    QTest::newRow("Conceptual ER") << "Conceptual ER"
                                   << "undefined";
    QTest::newRow("csv") << "csv"
                         << "INTEGER";
    QTest::newRow("Parquet") << "Parquet"
                             << "INT64";
    QTest::newRow("Databricks") << "Databricks"
                                << "BIGINT";
    QTest::newRow("DuckDB") << "DuckDB"
                            << "BIGINT";
    QTest::newRow("MySQL") << "MySQL"
                           << "BIGINT";
    QTest::newRow("oracle") << "oracle"
                            << "NUMBER";
    QTest::newRow("postgres") << "postgres"
                              << "BIGINT";
    QTest::newRow("sqlite") << "sqlite"
                            << "INTEGER";
    QTest::newRow("mssql") << " mssql "
                           << "BIGINT";
    QTest::newRow("empty") << ""
                           << "undefined";
    QTest::newRow("unknown") << "Sybase"
                             << "undefined";
}

void DialectCatalogueTest::defaultInteger()
{
    QFETCH(QString, dialect);
    QTEST(defaultIntegerType(dialect), "expected");
}

// The count together with the first and last name catches an entry that was added, dropped or
// moved at either end. A swap in the middle is left to dataTypeOrderIsStored.
void DialectCatalogueTest::dataTypeLists_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // An empty list has no first or last name. The two null strings just fill the columns, because
    // the test returns before reading them.
    QTest::newRow("Conceptual ER") << "conceptual er" << 0 << QString() << QString();
    QTest::newRow("CSV files") << "CSV files" << 3 << "INTEGER"
                               << "TEXT";
    QTest::newRow("Parquet") << "Parquet" << 40 << "BOOLEAN"
                             << "VARIANT";
    QTest::newRow("Databricks") << "Databricks" << 33 << "ARRAY"
                                << "VOID";
    QTest::newRow("DuckDB") << "DuckDB" << 71 << "ARRAY"
                            << "VARIANT";
    QTest::newRow("MySQL") << "MySQL" << 46 << "BIGINT"
                           << "YEAR";
    QTest::newRow("Oracle") << "Oracle" << 28 << "BFILE"
                            << "XMLTYPE";
    QTest::newRow("PostgreSQL") << "POSTGRES" << 81 << "ARRAY"
                                << "XML";
    QTest::newRow("SQLite") << "SQLite" << 27 << "BIGINT"
                            << "VARYING CHARACTER";
    QTest::newRow("SQL Server") << "SQL Server" << 39 << "BIGINT"
                                << "XML";
}

void DialectCatalogueTest::dataTypeLists()
{
    QFETCH(QString, dialect);
    QFETCH(int, count);

    const QStringList types = dataTypesForDialect(dialect);
    QCOMPARE(types.size(), count);
    // first() and last() must not be called on an empty list, so a dialect without types ends
    // here.
    if (count == 0)
        return;
    QTEST(types.first(), "first");
    QTEST(types.last(), "last");
    // A name listed twice would show twice in the type combo and the completion list.
    QCOMPARE(QSet<QString>(types.begin(), types.end()).size(), count);
    // Names are stored in upper case and without outer blanks, so they can be compared and shown
    // without further cleaning.
    for (const QString& name : types) {
        QCOMPARE(name, name.trimmed());
        QCOMPARE(name, name.toUpper());
    }
}

// The lists keep a deliberate order that is not alphabetical. Each neighbour pair below would be
// reversed by a plain sort, so the test fails if someone sorts the catalogue.
void DialectCatalogueTest::dataTypeOrderIsStored()
{
    const QStringList postgres = dataTypesForDialect(QStringLiteral("PostgreSQL"));
    QCOMPARE(postgres.mid(0, 3), (QStringList{"ARRAY", "BIGINT", "BIGSERIAL"}));
    // Sorting would put DATEMULTIRANGE first, as M comes before R. A missing pair fails too:
    // indexOf gives -1 for both, and -1 + 1 is 0, which does not equal -1.
    QCOMPARE(postgres.indexOf("DATERANGE") + 1, postgres.indexOf("DATEMULTIRANGE"));
    QCOMPARE(postgres.indexOf("SMALLSERIAL") + 1, postgres.indexOf("SMALLINT"));

    const QStringList parquet = dataTypesForDialect(QStringLiteral("Parquet"));
    QCOMPARE(parquet.indexOf("INT_64") + 1, parquet.indexOf("INTEGER"));
    // As text "INT_16" sorts before "INT_8", since 1 comes before 8; the stored order follows the
    // number of bits.
    QCOMPARE(parquet.indexOf("INT_8") + 1, parquet.indexOf("INT_16"));

    // Multi-word names are single entries.
    QVERIFY(dataTypesForDialect(QStringLiteral("Oracle")).contains("INTERVAL DAY TO SECOND"));
    // A list built by splitting on blanks would break such a name into separate words and fail
    // here.
    QVERIFY(dataTypesForDialect(QStringLiteral("DuckDB")).contains("TIMESTAMP WITH TIME ZONE"));
    QVERIFY(dataTypesForDialect(QStringLiteral("SQLite")).contains("UNSIGNED BIG INT"));
}

void DialectCatalogueTest::dataTypesRepeatable()
{
    // Asks with two spellings of the same dialect, so equal results also show that both reach the
    // same list.
    const QStringList first = dataTypesForDialect(QStringLiteral("mysql"));
    QStringList changed = dataTypesForDialect(QStringLiteral("MySQL"));
    QCOMPARE(changed, first);
    // A caller editing its copy must not change the catalogue.
    changed.clear();
    // Fetches the list again after the copy was cleared. Handing out a reference to shared data
    // that callers could alter would fail at this point.
    QCOMPARE(dataTypesForDialect(QStringLiteral("MySQL")), first);
}

// Keys and labels are parallel lists: position n in one belongs to position n in the other. The
// order matters as well, because the lists are compared element by element.
void DialectCatalogueTest::tableOptions_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("Conceptual ER") << "Conceptual ER" << QStringList() << QStringList();
    QTest::newRow("CSV") << "CSV" << QStringList{"delimiter", "encoding", "header", "quote"}
                         << QStringList{"Delimiter", "Encoding", "Header", "Quote"};
    QTest::newRow("Parquet") << "parquet" << QStringList{"compression", "row_group_size"}
                             << QStringList{"Compression", "Row Group Size"};
    // The label cannot be derived from the key by changing case and underscores: "data_format" is
    // shown as "Format", and for MySQL "charset" is shown as "Character Set".
    QTest::newRow("Databricks") << "Databricks"
                                << QStringList{"location", "data_format", "partitioned_by", "clustered_by"}
                                << QStringList{"Location", "Format", "Partitioned By", "Clustered By"};
    // Having no options does not make a dialect unknown. DuckDB still has 71 data types and its
    // own integer type.
    QTest::newRow("DuckDB") << "duckdb" << QStringList() << QStringList();
    QTest::newRow("MySQL") << "MySQL"
                           << QStringList{"engine", "charset", "collation", "row_format", "auto_increment"}
                           << QStringList{"Engine", "Character Set", "Collation", "Row Format",
                                          "Auto Increment"};
    QTest::newRow("Oracle") << "Oracle" << QStringList{"tablespace", "pctfree", "logging", "compression"}
                            << QStringList{"Tablespace", "Pctfree", "Logging", "Compression"};
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << QStringList{"tablespace", "fillfactor", "unlogged", "partition_by",
                                               "inherits"}
                                << QStringList{"Tablespace", "Fillfactor", "Unlogged", "Partition By",
                                               "Inherits"};
    QTest::newRow("SQLite") << "SQLITE" << QStringList{"without_rowid", "strict"}
                            << QStringList{"Without Rowid", "Strict"};
    QTest::newRow("SQL Server") << "sqlserver"
                                << QStringList{"filegroup", "data_compression", "lock_escalation"}
                                << QStringList{"Filegroup", "Data Compression", "Lock Escalation"};
}

void DialectCatalogueTest::tableOptions()
{
    QFETCH(QString, dialect);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, labels);

    const QList<TableOptionDescriptor> options = tableOptionDescriptors(dialect);
    // Splits the descriptors into two lists, so that a failure tells whether a key or a label is
    // wrong.
    QStringList gotKeys;
    QStringList gotLabels;
    for (const TableOptionDescriptor& option : options) {
        gotKeys << option.key;
        gotLabels << option.label;
    }
    QCOMPARE(gotKeys, keys);
    QCOMPARE(gotLabels, labels);
}

// Some keys occur in several dialects. They need the same label in each, so that an option does
// not change its name when the dialect changes.
void DialectCatalogueTest::sharedOptionKeysHaveSameLabel()
{
    // Leaves out Conceptual ER and DuckDB, which have no options and would add nothing to the
    // totals.
    const QStringList dialects{"CSV files", "Parquet",    "Databricks", "MySQL",
                               "Oracle",    "PostgreSQL", "SQLite",     "SQL Server"};
    QHash<QString, QString> labelOfKey;
    int total = 0;
    for (const QString& dialect : dialects) {
        for (const TableOptionDescriptor& option : tableOptionDescriptors(dialect)) {
            ++total;
            // The first dialect that uses a key sets the expected label, and later ones are
            // compared with it.
            const auto it = labelOfKey.constFind(option.key);
            if (it != labelOfKey.constEnd())
                QCOMPARE(option.label, it.value());
            labelOfKey.insert(option.key, option.label);
        }
    }
    // The dialects contribute 4 + 2 + 4 + 5 + 4 + 5 + 2 + 3 options in list order, which makes 29.
    // A new option in the catalogue changes this total, and a new key also changes the count
    // below.
    QCOMPARE(total, 29);
    // Two of the 29 are repeats, "tablespace" in Oracle and PostgreSQL and "compression" in
    // Parquet and Oracle. "data_compression" of SQL Server is a key of its own.
    QCOMPARE(labelOfKey.size(), 27); // "tablespace" and "compression" are shared
}

void DialectCatalogueTest::unknownDialectAnswersLikeConceptual_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "  ";
    QTest::newRow("unknown") << "Sybase";
    QTest::newRow("display name with inner double space") << "SQL  Server";
    // A known alias among the unknown names, so both kinds pass through the same checks.
    QTest::newRow("conceptual") << "conceptual";
}

void DialectCatalogueTest::unknownDialectAnswersLikeConceptual()
{
    QFETCH(QString, dialect);
    QCOMPARE(defaultIntegerType(dialect), defaultIntegerType(QStringLiteral("Conceptual ER")));
    // The comparison above would still pass if both answers changed together, so the literal value
    // is checked as well.
    QCOMPARE(defaultIntegerType(dialect), QStringLiteral("undefined"));
    QVERIFY(tableOptionDescriptors(dialect).isEmpty());
    QVERIFY(dataTypesForDialect(dialect).isEmpty());
}

TESSVAR_TEST(DialectCatalogueTest)
#include "DialectCatalogueTest.moc"
