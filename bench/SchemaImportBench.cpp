// A 5,000-table schema (about 3.7 MB of JSON, as the inspection script writes a large PostgreSQL
// schema) imported as the window does on a finished run: parsed, converted, loaded into the scene,
// registered as the project's model, shown and saved. Each step's time and the process's peak memory
// are printed.
#include "app/BusySpinnerWidget.h"
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "dbimport/SchemaToDiagramJson.h"
#include "diagram/scene/ERScene.h"
#include "model/ModelItem.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGraphicsView>
#include <QJsonObject>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

constexpr int Tables = 5000;

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

QString tableName(int t)
{
    return QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0'));
}

// `count` tables of 8 columns, a primary key each and a foreign key in all but the first.
QByteArray schemaBytes(int count = Tables)
{
    QJsonArray tables;
    QJsonArray constraints;
    for (int t = 0; t < count; ++t) {
        QJsonArray columns;
        for (int c = 0; c < 8; ++c)
            columns.append(QJsonObject{{"name", c == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(c)},
                                       {"type", c == 0 ? QStringLiteral("integer") : QStringLiteral("varchar(40)")},
                                       {"nullable", c != 0}});
        tables.append(QJsonObject{{"name", tableName(t)}, {"columns", columns}});
        constraints.append(QJsonObject{{"type", "PRIMARY KEY"},
                                       {"name", tableName(t) + "_pkey"},
                                       {"table", tableName(t)},
                                       {"columns", QJsonArray{"id"}}});
        if (t > 0)
            constraints.append(QJsonObject{{"type", "FOREIGN KEY"},
                                           {"name", tableName(t) + "_fk"},
                                           {"table", tableName(t)},
                                           {"columns", QJsonArray{"column_1"}},
                                           {"ref_table", tableName((t * 7 + 13) % t)},
                                           {"ref_columns", QJsonArray{"id"}}});
    }
    const QJsonObject schema{
        {"meta", QJsonObject{{"dialect", "postgresql"}}}, {"tables", tables}, {"constraints", constraints}};
    return QJsonDocument(schema).toJson(QJsonDocument::Compact);
}

// Counts the paints of the diagram view and the time they take.
class PaintClock : public QObject {
public:
    int paints = 0;
    qint64 nanoseconds = 0;
    QList<QRect> rects;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        rects.append(static_cast<QPaintEvent*>(event)->rect());
        QElapsedTimer timer;
        timer.start();
        auto* widget = static_cast<QWidget*>(watched);
        widget->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        widget->installEventFilter(this);
        nanoseconds += timer.nsecsElapsed();
        return true;
    }
};

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

class SchemaImportBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInstallMessageHandler(dropDebugMessages); }
    void importFiveThousandTables();
    void importAndSaveThroughTheWindow();
    void growth();
    void importTwoThousandTables();
};

// Budget: a few seconds and a few hundred megabytes in a Release build.
void SchemaImportBench::importFiveThousandTables()
{
    const QByteArray bytes = schemaBytes();
    qInfo().noquote() << "schema JSON (MB):" << bytes.size() / 1e6 << "peak so far (MB):" << peakMegabytes();
    MainWindow window;
    window.show();
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    const QJsonObject schema = QJsonDocument::fromJson(bytes).object();
    qInfo().noquote() << "parse (ms):" << step.restart();
    const QJsonObject erJson = schemaToDiagramJson(schema);
    qInfo().noquote() << "convert (ms):" << step.restart();
    QVERIFY(window.files()->loadImportedJson(erJson));
    qInfo().noquote() << "load into the scene (ms):" << step.restart() << "peak memory (MB):" << peakMegabytes()
                      << "graphics items:" << window.scene()->items().size();
    window.files()->adoptLoadedScene(QStringLiteral("Imported model"));
    qInfo().noquote() << "register the model (ms):" << step.restart() << "peak memory (MB):" << peakMegabytes();
    QCoreApplication::processEvents();
    qInfo().noquote() << "first events (ms):" << step.restart();
    qInfo().noquote() << "import of" << Tables << "tables (ms):" << total.elapsed()
                      << "peak memory (MB):" << peakMegabytes();
    QCOMPARE(window.scene()->tableCount(), Tables);
    QVERIFY(window.currentModel());
}

// The whole end of a run: load, registration, the save, and the first paint.
void SchemaImportBench::importAndSaveThroughTheWindow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("imported.json"));
    const QJsonObject schema = QJsonDocument::fromJson(schemaBytes()).object();
    const QJsonObject erJson = schemaToDiagramJson(schema);
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    PaintClock clock;
    window.scene()->views().first()->viewport()->installEventFilter(&clock);
    QElapsedTimer step;
    step.start();
    // What a finished run does: load, registration, and the save of the file the user names.
    QVERIFY(window.files()->loadImportedJson(erJson));
    window.files()->adoptLoadedScene(QStringLiteral("Imported model"));
    window.files()->writeProject(path);
    qInfo().noquote() << "load, registration and save started (ms):" << step.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!window.spinner()->isActive(), 600000);
    qInfo().noquote() << "save (ms):" << step.restart();
    QCoreApplication::processEvents();
    qInfo().noquote() << "first events (ms):" << step.restart() << "peak memory (MB):" << peakMegabytes();
    qInfo().noquote() << "diagram paints:" << clock.paints << "taking (ms):" << clock.nanoseconds / 1000000
                      << clock.rects;
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(window.scene()->tableCount(), Tables);
}

// Parse, conversion, load and registration of 2,500 and of 5,000 tables, each in a window of its own:
// the ratio of the two shows how the whole import grows.
void SchemaImportBench::growth()
{
    const auto importMs = [](int count) {
        const QByteArray bytes = schemaBytes(count);
        MainWindow window;
        window.show();
        QElapsedTimer timer;
        timer.start();
        const QJsonObject schema = QJsonDocument::fromJson(bytes).object();
        if (!window.files()->loadImportedJson(schemaToDiagramJson(schema)))
            return -1.0;
        window.files()->adoptLoadedScene(QStringLiteral("Imported model"));
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double half = importMs(Tables / 2);
    const double full = importMs(Tables);
    QVERIFY(half > 0 && full > 0);
    qInfo("schema import: %d tables %.0f ms, %d tables %.0f ms, ratio %.2f (linear: 2)", Tables / 2, half,
          Tables, full, full / half);
}

// A 2,000-table database import through the window: parse, conversion, the load that routes every
// relationship, registration and the first events.
void SchemaImportBench::importTwoThousandTables()
{
    const QByteArray bytes = schemaBytes(2000);
    MainWindow window;
    window.show();
    QElapsedTimer timer;
    timer.start();
    const QJsonObject schema = QJsonDocument::fromJson(bytes).object();
    QVERIFY(window.files()->loadImportedJson(schemaToDiagramJson(schema)));
    const double loaded = timer.nsecsElapsed() / 1e6;
    window.files()->adoptLoadedScene(QStringLiteral("Imported model"));
    QCoreApplication::processEvents();
    qInfo("import of 2,000 tables through the window: %.0f ms (%.0f ms to the loaded scene)",
          timer.nsecsElapsed() / 1e6, loaded);
    QCOMPARE(window.scene()->tableCount(), 2000);
}

QTEST_MAIN(SchemaImportBench)
#include "SchemaImportBench.moc"
