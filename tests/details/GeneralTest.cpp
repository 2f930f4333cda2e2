// General tab: schema, name requests, comments and the table options of each dialect.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

// Checks which edits of the table or view fields and of the option grid are written to the model
// and which only ask for a change. Line edits are filled with setText(), which does not emit
// editingFinished, so the tests emit it by hand; comments are stored as soon as their text
// changes. Schema, comment and option values go straight into the bound item. A changed name
// leaves the panel as objectRenameRequested, and the field returns to the model's name unless
// someone carries out the rename.
class DetailsGeneralTest : public QObject {
    Q_OBJECT

private slots:
    void optionRowsFollowTheDialect_data()
    {
        QTest::addColumn<QString>("modelDialect");
        QTest::addColumn<QString>("defaultDialect");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("mysql") << "MySQL" << ""
                               << QStringList{"Engine", "Character Set", "Collation", "Row Format", "Auto Increment"};
        QTest::newRow("sqlite") << "SQLite" << "" << QStringList{"Without Rowid", "Strict"};
        // A dialect set on the model wins even when it has no options: the MySQL default adds no
        // rows here.
        QTest::newRow("conceptual") << "Conceptual ER" << "MySQL" << QStringList{};
        QTest::newRow("duckdb") << "DuckDB" << "" << QStringList{};
        // Only an empty model dialect falls back to the default one.
        QTest::newRow("empty uses default") << "" << "Parquet" << QStringList{"Compression", "Row Group Size"};
        QTest::newRow("empty, default without options") << "" << "Conceptual ER" << QStringList{};
    }

    void optionRowsFollowTheDialect()
    {
        QFETCH(QString, modelDialect);
        QFETCH(QString, defaultDialect);
        QFETCH(QStringList, labels);
        PanelFixture f;
        f.model->setDialect(modelDialect);
        // Both dialects are set before the bind, because showTable() fills the option rows that
        // are read below.
        f.panel->setDefaultDialect(defaultDialect);
        f.showTable();
        QStandardItemModel* options = f.grids().properties();
        QCOMPARE(options->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(options->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QStringList shown;
        for (int r = 0; r < options->rowCount(); ++r)
            shown << options->item(r, 0)->text();
        // Comparing whole lists also checks the order of the rows and that no extra row appears.
        QCOMPARE(shown, labels);
    }

    // Option values are kept exactly as typed, blanks included, and an emptied value is stored as
    // empty text.
    void optionValuesAreStoredAsTyped()
    {
        PanelFixture f;
        f.model->setDialect(QStringLiteral("MySQL"));
        f.table->setProperty(QStringLiteral("engine"), QStringLiteral("InnoDB"));
        f.showTable();
        QStandardItemModel* options = f.grids().properties();
        QCOMPARE(options->item(0, 1)->text(), QStringLiteral("InnoDB"));
        QVERIFY(!(options->item(0, 0)->flags() & Qt::ItemIsEditable));
        // Row 2 is Collation in the MySQL list. The blanks on both sides have to reach the stored
        // value.
        editCell(options, 2, 1, QStringLiteral(" utf8mb4_bin "));
        QCOMPARE(f.table->property(QStringLiteral("collation")), QStringLiteral(" utf8mb4_bin "));
        editCell(options, 0, 1, QString());
        // Looks for the key itself in the JSON, because an empty property() result alone would not
        // show that the key was kept.
        QVERIFY(f.table->toJson().value(QStringLiteral("properties")).toObject().contains(QStringLiteral("engine")));
        QCOMPARE(f.table->property(QStringLiteral("engine")), QString());
        settle();
        QCOMPARE(options->rowCount(), 5);
    }

    // The panel trims the name and only requests the rename. Nobody answers the signal here, so
    // the table keeps its name and the field has to return to it.
    void nameRequestsARenameAndNeverRenames()
    {
        PanelFixture f;
        f.showTable();
        QSignalSpy renames(f.panel, &TableDetailsController::objectRenameRequested);
        bool updatingDuringSignal = false;
        connect(f.panel, &TableDetailsController::objectRenameRequested, this,
                [&] { updatingDuringSignal = f.panel->isUpdating(); });

        // Trimmed, this is the current name T, so no request goes out.
        f.ui.lineEditTable->setText(QStringLiteral("  T  "));
        emit f.ui.lineEditTable->editingFinished();
        QCOMPARE(renames.count(), 0);

        f.ui.lineEditTable->setText(QStringLiteral("  Orders "));
        emit f.ui.lineEditTable->editingFinished();
        QCOMPARE(renames.count(), 1);
        QCOMPARE(renames.at(0).at(0).toString(), QStringLiteral("table"));
        QCOMPARE(renames.at(0).at(1).toString(), f.table->id());
        QCOMPARE(renames.at(0).at(2).toString(), QStringLiteral("Orders"));
        // Slots connected to the request run while isUpdating() is true.
        QVERIFY(updatingDuringSignal);
        QCOMPARE(f.table->name(), QStringLiteral("T"));
        settle();
        QCOMPARE(f.ui.lineEditTable->text(), QStringLiteral("T"));

        // Blanks only: the current name comes back.
        f.ui.lineEditTable->setText(QStringLiteral("   "));
        emit f.ui.lineEditTable->editingFinished();
        QCOMPARE(renames.count(), 1);
        // Checked without settle(): a blank name is put back at once, not by a pending refresh.
        QCOMPARE(f.ui.lineEditTable->text(), QStringLiteral("T"));

        ViewItem* view = f.model->addView();
        view->setName(QStringLiteral("V"));
        f.panel->setView(f.model, view, nullptr);
        f.ui.lineEditTable->setText(QStringLiteral("W"));
        emit f.ui.lineEditTable->editingFinished();
        QCOMPARE(renames.count(), 2);
        // The first argument tells the receiver which kind of object the id belongs to.
        QCOMPARE(renames.at(1).at(0).toString(), QStringLiteral("view"));
        QCOMPARE(renames.at(1).at(1).toString(), view->id());
    }

    void schemaAndCommentsAreStoredAsTyped()
    {
        PanelFixture f;
        f.showTable();
        f.ui.lineEditSchema->setText(QStringLiteral(" sales "));
        emit f.ui.lineEditSchema->editingFinished();
        QCOMPARE(f.table->schema(), QStringLiteral(" sales "));
        // No editingFinished is needed for the comment: the change of text itself stores it.
        f.ui.plainTextEditTableComments->setPlainText(QStringLiteral("Orders of\ncustomers"));
        QCOMPARE(f.table->comment(), QStringLiteral("Orders of\ncustomers"));
        // The constraint columns grid shows the schema after the refresh.
        f.addConstraint(ConstraintItem::PrimaryKey);
        QCOMPARE(f.grids().constraintColumns()->item(0, 0)->text(), QStringLiteral(" sales "));

        ViewItem* view = f.model->addView();
        f.panel->setView(f.model, view, nullptr);
        f.ui.lineEditSchema->setText(QStringLiteral("v"));
        emit f.ui.lineEditSchema->editingFinished();
        f.ui.plainTextEditTableComments->setPlainText(QStringLiteral("view note"));
        QCOMPARE(view->schema(), QStringLiteral("v"));
        QCOMPARE(view->comment(), QStringLiteral("view note"));
        // The table is no longer bound, so typing the view's comment must leave the table's
        // untouched.
        QCOMPARE(f.table->comment(), QStringLiteral("Orders of\ncustomers"));
    }
};

TESSVAR_TEST(DetailsGeneralTest)
#include "GeneralTest.moc"
