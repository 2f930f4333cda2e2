#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"
#include "exchange/MermaidImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

// Not a timing: a fingerprint of every route point of the generated diagrams and of the public samples
// (tests/exchange/samples), as the load lays them and after Auto layout, so that two builds can be shown
// to route alike. Run it on both and compare the lines; a change meant only to be faster must leave
// every line as it was. `TESSVAR_FINGERPRINT_SIZES=300,600,1200` picks the generated sizes (300 by
// default). tests/exchange/RouteFingerprintTest writes every point and slot after drags too; this one runs
// in a Release tree in seconds, the larger generated diagrams included.
namespace {

QByteArray number(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// Every position and route point, to the last bit.
QByteArray fingerprint(const autolayouttest::Snapshot& s)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (auto it = s.positions.cbegin(); it != s.positions.cend(); ++it)
        hash.addData(it.key().toUtf8() + number(it.value().x()) + ',' + number(it.value().y()) + ';');
    for (auto it = s.routes.cbegin(); it != s.routes.cend(); ++it) {
        hash.addData(it.key().toUtf8() + ':');
        for (const QPointF& p : it.value())
            hash.addData(number(p.x()) + ',' + number(p.y()) + ';');
    }
    return hash.result().toHex().left(16);
}

int pointCount(const autolayouttest::Snapshot& s)
{
    int points = 0;
    for (const QList<QPointF>& route : s.routes)
        points += int(route.size());
    return points;
}

// The import names entities and edges with random ids; renamed in the order they first appear, the same
// file gives the same diagram in every run.
QJsonObject withSteadyIds(const QJsonObject& diagram)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    const QString text = QString::fromUtf8(QJsonDocument(diagram).toJson(QJsonDocument::Compact));
    QHash<QString, QString> renamed;
    QString out;
    qsizetype last = 0;
    for (auto it = uuid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString& name = renamed[m.captured()];
        if (name.isEmpty())
            name = QStringLiteral("00000000-0000-0000-0000-%1").arg(renamed.size(), 12, 10, QLatin1Char('0'));
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += name;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

} // namespace

class RouteFingerprints : public QObject {
    Q_OBJECT
private slots:
    void routes_data()
    {
        QTest::addColumn<QJsonObject>("diagram");
        QList<int> sizes{300};
        const QByteArray wanted = qgetenv("TESSVAR_FINGERPRINT_SIZES");
        if (!wanted.isEmpty()) {
            sizes.clear();
            for (const QByteArray& size : wanted.split(','))
                sizes << size.toInt();
        }
        for (int size : std::as_const(sizes))
            QTest::newRow(qPrintable(QStringLiteral("%1 generated").arg(size)))
                << autolayouttest::generatedDiagram(size);
        const QDir samples(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tests/exchange/samples"));
        for (const QString& file : samples.entryList({QStringLiteral("*.mmd")}, QDir::Files, QDir::Name)) {
            QString error;
            const QJsonObject diagram = mermaidFileToDiagramJson(samples.filePath(file), &error);
            QVERIFY2(!diagram.isEmpty(), qPrintable(file + QStringLiteral(": ") + error));
            QTest::newRow(qPrintable(file)) << withSteadyIds(diagram);
        }
    }

    void routes()
    {
        QFETCH(QJsonObject, diagram);
        ERScene scene;
        autolayouttest::loadQuietly(scene, diagram);
        const autolayouttest::Snapshot loaded = autolayouttest::snapshot(scene);
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        autoLayoutScene(&scene);
        QLoggingCategory::setFilterRules(QString());
        const autolayouttest::Snapshot laidOut = autolayouttest::snapshot(scene);
        qInfo("fingerprint %-40s load %s (%d points), auto layout %s (%d points)", QTest::currentDataTag(),
              fingerprint(loaded).constData(), pointCount(loaded), fingerprint(laidOut).constData(),
              pointCount(laidOut));
    }
};

QTEST_MAIN(RouteFingerprints)
#include "RouteFingerprints.moc"
