#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

namespace {

// Counts the paint events of the view's viewport: each one repaints the whole visible scene.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// 500 tables on a 25 x 20 grid with two to four rows each and 800 relationships between nearby and
// distant tables (every table at least one), written by the scene itself with every route.
QJsonObject generatedDiagram()
{
    constexpr int Entities = 500;
    constexpr int Edges = 800;
    ERScene scene;
    scene.setDialect(QStringLiteral("PostgreSQL"));
    QList<EntityItem*> tables;
    for (int i = 0; i < Entities; ++i) {
        auto* entity = new EntityItem(QStringLiteral("table_%1").arg(i + 1), QSizeF(150, 70));
        entity->setId(QStringLiteral("t%1").arg(i));
        entity->setPos((i % 25) * 300.0, (i / 25) * 220.0);
        scene.addItem(entity);
        entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, false);
        for (int r = 0; r < i % 3 + 1; ++r)
            entity->addAttribute(QStringLiteral("col_%1").arg(r), QStringLiteral("TEXT"), false, false, false,
                                 false);
        tables.append(entity);
    }
    for (int e = 0; e < Edges; ++e) {
        const int from = e % Entities;
        const int step = e < Entities ? 1 : (e % 2 == 0 ? 25 : 37);
        const int to = (from + step) % Entities;
        EdgeItem* edge = scene.createEdge(tables.at(from), tables.at(to), true);
        edge->setStartCard(e % 4);
    }
    return scene.toJson();
}

QJsonObject withoutRoutes(QJsonObject doc)
{
    QJsonArray edges = doc.value(QStringLiteral("edges")).toArray();
    for (qsizetype i = 0; i < edges.size(); ++i) {
        QJsonObject edge = edges.at(i).toObject();
        edge.remove(QStringLiteral("points"));
        edges.replace(i, edge);
    }
    doc.insert(QStringLiteral("edges"), edges);
    return doc;
}

} // namespace

// Loading a large diagram into a scene shown in a view: the time of the load and how often the view
// repainted meanwhile. Run with QT_QPA_PLATFORM=offscreen.
class DiagramLoadBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInstallMessageHandler(dropDebugMessages);
        saved_ = generatedDiagram();
        unrouted_ = withoutRoutes(saved_);
    }

    void loadIntoShownView_data()
    {
        QTest::addColumn<bool>("storedRoutes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("saved file with routes") << true << true;
        QTest::newRow("imported without routes") << false << true;
        QTest::newRow("saved file, no view") << true << false;
    }

    void loadIntoShownView()
    {
        QFETCH(bool, storedRoutes);
        QFETCH(bool, shown);
        const QJsonObject& doc = storedRoutes ? saved_ : unrouted_;

        ERScene scene;
        ERView view(&scene);
        view.resize(1280, 800);
        if (shown) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }
        view.setZoom(0.3);
        QCoreApplication::processEvents();

        PaintCounter counter;
        view.viewport()->installEventFilter(&counter);
        QElapsedTimer clock;
        qint64 elapsed = 0;
        QBENCHMARK_ONCE
        {
            clock.start();
            scene.loadFromJson(doc);
            elapsed = clock.elapsed();
        }
        view.viewport()->removeEventFilter(&counter);

        qInfo("%d entities, %d edges loaded in %lld ms with %d repaints of the view during the load",
              int(doc.value(QStringLiteral("entities")).toArray().size()), scene.edgeCount(), elapsed,
              counter.paints);
        QCOMPARE(scene.edgeCount(), 800);
    }

private:
    QJsonObject saved_;
    QJsonObject unrouted_;
};

QTEST_MAIN(DiagramLoadBench)
#include "DiagramLoadBench.moc"
