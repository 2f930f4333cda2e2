#include "diagram/items/EntityItem.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

// How reading one table object of the diagram JSON grows with its size: a table of 250 … 4,000 rows, and
// one row with 2,000 … 32,000 hidden column ids. Each size doubles: the ratios between neighbours are the
// figures (linear gives 2). Each size is read five times and the fastest read counts, so other work on a
// shared machine weighs less. Run with QT_QPA_PLATFORM=offscreen.
namespace {

QJsonObject table(int rows, int hidden)
{
    QJsonArray attributes;
    for (int r = 0; r < rows; ++r) {
        attributes.append(QJsonObject{{"name", QStringLiteral("column_%1").arg(r)},
                                      {"type", QStringLiteral("BIGINT")},
                                      {"isPrimaryKey", r == 0},
                                      {"columnId", QStringLiteral("c%1").arg(r)}});
    }
    QJsonArray hiddenIds;
    for (int h = 0; h < hidden; ++h)
        hiddenIds.append(QStringLiteral("h%1").arg(h));
    return QJsonObject{{"title", "wide"}, {"attributes", attributes}, {"hiddenColumns", hiddenIds}};
}

// The fastest of five reads into a new entity in a scene, as the diagram reader does, in ms.
double fastestRead(const QJsonObject& json)
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        QGraphicsScene scene;
        auto* entity = new EntityItem(QStringLiteral("wide"), QSizeF(150, 70));
        scene.addItem(entity);
        QElapsedTimer clock;
        clock.start();
        entity->fromJson(json);
        const double ms = clock.nsecsElapsed() / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

class EntityReadBench : public QObject {
    Q_OBJECT

private slots:
    void growth_data()
    {
        QTest::addColumn<bool>("hiddenIds");
        QTest::newRow("rows 250 … 4,000") << false;
        QTest::newRow("hidden ids 2,000 … 32,000") << true;
    }

    void growth()
    {
        QFETCH(bool, hiddenIds);
        double previous = 0;
        double largest = 0;
        for (int step = 0; step < 5; ++step) {
            const int n = (hiddenIds ? 2000 : 250) << step;
            const double ms = fastestRead(hiddenIds ? table(1, n) : table(n, 0));
            const double ratio = previous > 0 ? ms / previous : 0;
            largest = std::max(largest, ratio);
            qInfo("%6d: %9.2f ms%s", n, ms,
                  previous > 0 ? qPrintable(QStringLiteral("  × %1").arg(ratio, 0, 'f', 2)) : "");
            previous = ms;
        }
        qInfo("largest growth per doubling: %.2f", largest);
    }
};

QTEST_MAIN(EntityReadBench)
#include "EntityReadBench.moc"
