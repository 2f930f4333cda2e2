#include "details/TableDetailsController.h"
#include "details/TablePropertiesPanel.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The properties panel on a table of 1,000 columns whose entity is on a scene: binding the table
// (setTable, one whole refresh) and one Type-cell edit with the deferred refresh it schedules.
// Run with QT_QPA_PLATFORM=offscreen in a Release tree.
class DetailsBench : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        TablePropertiesPanel window;
        Ui::TablePropertiesPanel& ui = *window.form();
        ProjectItem project;
        ModelItem* model = nullptr;
        TableItem* table = nullptr;
        ERScene scene;
        EntityItem* entity = nullptr;
        TableDetailsController* panel = nullptr;

        explicit Fixture(int columns)
        {
            model = project.addModel();
            model->setName(QStringLiteral("M"));
            model->setDialect(QStringLiteral("PostgreSQL"));
            table = model->addTable();
            table->setName(QStringLiteral("wide"));
            entity = new EntityItem(QStringLiteral("wide"), QSizeF(200, 100));
            entity->setId(table->id());
            scene.addItem(entity);
            QStringList keyIds;
            QJsonArray rows;
            for (int i = 0; i < columns; ++i) {
                ColumnItem* c = table->addColumn();
                c->setName(QStringLiteral("column_%1").arg(i + 1));
                c->setDataType(i % 3 == 0 ? QStringLiteral("VARCHAR(40)") : QStringLiteral("BIGINT"));
                rows.append(QJsonObject{{"name", c->name()}, {"type", c->displayType()}, {"columnId", c->id()}});
                if (i < 2)
                    keyIds << c->id();
            }
            // All rows at once: adding them one by one re-lays the box out each time.
            entity->fromJson(QJsonObject{{"perspective", "full"}, {"attributes", rows}});
            ConstraintItem* pk = table->addConstraint();
            pk->setType(ConstraintItem::PrimaryKey);
            pk->setColumns(keyIds);
            panel = new TableDetailsController(&ui, &window);
            panel->setProject(&project);
        }
        ~Fixture() { delete panel; }
    };

    // Built once: the benchmark runs each function several times.
    std::unique_ptr<Fixture> m_fixture;
    int m_edits = 0;

private slots:
    void initTestCase()
    {
        QElapsedTimer timer;
        timer.start();
        m_fixture = std::make_unique<Fixture>(1000);
        QCOMPARE(m_fixture->entity->attributeCount(), 1000);
        qInfo("fixture of 1,000 columns built in %.0f ms", timer.nsecsElapsed() / 1e6);
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void bindTable()
    {
        Fixture& f = *m_fixture;
        f.panel->setTable(f.model, f.table, f.entity);
        QBENCHMARK
        {
            f.panel->setTable(f.model, f.table, f.entity);
        }
        QElapsedTimer timer;
        timer.start();
        f.panel->setTable(f.model, f.table, f.entity);
        qInfo("binding a table of 1,000 columns: %.2f ms", timer.nsecsElapsed() / 1e6);
    }

    void typeCellEditWithItsRefresh()
    {
        Fixture& f = *m_fixture;
        f.panel->setTable(f.model, f.table, f.entity);
        auto* grid = qobject_cast<QStandardItemModel*>(f.ui.tableViewColumns->model());
        QVERIFY(grid);
        QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
        int n = 0;
        double total = 0;
        QBENCHMARK
        {
            QElapsedTimer timer;
            timer.start();
            // Row 500's Type cell, alternating between two types so that every edit changes it.
            ++m_edits;
            grid->item(500, 1)->setText(m_edits % 2 ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(80)"));
            QCoreApplication::processEvents();
            total += timer.nsecsElapsed() / 1e6;
            ++n;
        }
        QCOMPARE(f.table->columns().at(500)->dataType(), m_edits % 2 ? QStringLiteral("TEXT")
                                                                       : QStringLiteral("VARCHAR"));
        // Every edit's refresh ran inside its measurement.
        QCOMPARE(resets.count(), n);
        qInfo("one Type-cell edit with its deferred refresh: %.2f ms (mean of %d)", total / n, n);
    }

    // For comparison: the entity's own share of such an edit, the row's new type on a box of 1,000 rows.
    void entityRowTypeAlone()
    {
        Fixture& f = *m_fixture;
        QBENCHMARK
        {
            ++m_edits;
            f.entity->setAttributeType(500, m_edits % 2 ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(80)"));
        }
    }
};

QTEST_MAIN(DetailsBench)
#include "DetailsBench.moc"
