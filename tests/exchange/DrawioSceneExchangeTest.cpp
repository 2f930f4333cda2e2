/*
 * Exercises the exchange between an ERScene and draw.io files in both directions. Import fills a
 * scene from a file, and export turns a scene into text or writes it to a path. Failures are told
 * apart by the message left in the error string, while a success must leave that string alone. The
 * export test feeds its file back through the importer, so it depends on both directions.
 */
#include "TestRegistry.h"

#include "DrawioTestSupport.h"
#include "diagram/scene/ERScene.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioSceneExchange.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace drawio_test;

// A Q_OBJECT class declared in a .cpp needs the .moc include at the end of the file, or its
// meta-object stays undefined at link time.
class DrawioSceneExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void nullScene();
    void importIntoScene();
    void importFailureNamesTheReason();
    void exportScene();
};

void DrawioSceneExchangeTest::nullScene()
{
    QString error;
    // The sample exists, so only the null scene can cause this failure.
    QVERIFY(!importDrawioIntoScene(nullptr, samplePath("connectors.drawio"), &error));
    QCOMPARE(error, QString("No scene available."));
    error.clear();
    QVERIFY(!exportSceneToDrawioFile(nullptr, QStringLiteral("x.drawio"), &error));
    QCOMPARE(error, QString("No scene available."));
    QVERIFY(sceneToDrawio(nullptr).isEmpty());
    // A null error pointer must be accepted even when the call fails.
    QVERIFY(!importDrawioIntoScene(nullptr, QString(), nullptr));
}

void DrawioSceneExchangeTest::importIntoScene()
{
    ERScene scene;
    QString error = "untouched";
    QVERIFY(importDrawioIntoScene(&scene, samplePath("connectors.drawio"), &error));
    QCOMPARE(error, QString("untouched"));
    QCOMPARE(scene.tableCount(), 2);
    // Both self-relationships arrive as edges from an entity to itself.
    QCOMPARE(scene.edgeCount(), 4);
}

void DrawioSceneExchangeTest::importFailureNamesTheReason()
{
    ERScene scene;
    QString error;
    QVERIFY(!importDrawioIntoScene(&scene, samplePath("missing.drawio"), &error));
    QCOMPARE(error, QString("Could not open the draw.io file."));
    // This file opens and parses but holds just a text cell, so the failure comes from
    // recognition, not from reading.
    QTemporaryDir dir;
    const QString path = dir.filePath("text-only.drawio");
    QVERIFY(writeBytes(path, "<mxGraphModel><root><mxCell id=\"n\" style=\"text;\" vertex=\"1\" parent=\"1\"/>"
                             "</root></mxGraphModel>"));
    QVERIFY(!importDrawioIntoScene(&scene, path, &error));
    QCOMPARE(error, QString("No ER entities were recognized in the draw.io file."));
}

void DrawioSceneExchangeTest::exportScene()
{
    ERScene scene;
    QVERIFY(importDrawioIntoScene(&scene, samplePath("table-shapes.drawio"), nullptr));
    const QString text = sceneToDrawio(&scene);
    QVERIFY(text.contains("vortaKind=table;"));
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.drawio");
    QString error = "untouched";
    QVERIFY(exportSceneToDrawioFile(&scene, path, &error));
    QCOMPARE(error, QString("untouched"));
    const QJsonObject back = drawioFileToDiagramJson(path, &error);
    // Sorting keeps the check independent of the order in which the scene hands out its tables.
    QStringList sorted = titles(back);
    sorted.sort();
    QCOMPARE(sorted, QStringList({ "Customer", "Orders", "status" }));
    QCOMPARE(rowsOf(entityTitled(back, "status")), QString("Status:varchar:"));

    ERScene empty;
    QVERIFY(sceneToDrawio(&empty).isEmpty());
    QVERIFY(!exportSceneToDrawioFile(&empty, dir.filePath("empty.drawio"), &error));
    QCOMPARE(error, QString("Could not generate a draw.io ER diagram."));
}

TESSVAR_TEST(DrawioSceneExchangeTest)
#include "DrawioSceneExchangeTest.moc"
