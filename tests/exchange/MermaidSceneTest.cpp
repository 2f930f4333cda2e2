/*
 * Takes a Mermaid file through a real scene and back to text, and checks what happens when an end
 * is missing. The import goes from disk into an ERScene, whose JSON is counted, then the scene
 * becomes text and finally a fenced file. The failing cases pin the error messages and show that
 * the scene keeps its content.
 */
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "exchange/MermaidScene.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// The scene-facing ends: a Mermaid file loaded into a real scene and the scene written back out.
class MermaidSceneTest : public QObject {
    Q_OBJECT
private slots:
    void importThenExport();
    void importFailureLeavesScene();
    void nullScene();
};

void MermaidSceneTest::importThenExport()
{
    QTemporaryDir dir;
    // The inner block closes the file, so its buffered text is on disk before the import opens it.
    // Its customer_id row carries no FK mark.
    const QString in = dir.filePath("in.mmd");
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("erDiagram\n  CUSTOMER {\n    int id PK\n  }\n  ORDER {\n    int id PK\n    int customer_id\n  }\n"
                "  CUSTOMER ||--o{ ORDER : places\n");
    }
    ERScene scene;
    QString error;
    QVERIFY2(importMermaidIntoScene(&scene, in, &error), qPrintable(error));
    const QJsonObject json = scene.toJson();
    QCOMPARE(json.value("entities").toArray().size(), 2);
    QCOMPARE(json.value("edges").toArray().size(), 1);

    // The scene keeps no labels: the exported line is labelled with its foreign-key row.
    const QString text = sceneToMermaid(&scene);
    QVERIFY2(text.contains("CUSTOMER ||--o{ ORDER : \"customer_id\"\n"), qPrintable(text));
    // The FK mark was not in the input: the import linked the row to the relationship.
    QVERIFY2(text.contains("        int customer_id FK\n"), qPrintable(text));

    // The .md ending is what brings the fence around the same text.
    const QString out = dir.filePath("out.md");
    QVERIFY2(exportSceneToMermaidFile(&scene, out, &error), qPrintable(error));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("```mermaid\n") + text + QStringLiteral("```\n"));
}

void MermaidSceneTest::importFailureLeavesScene()
{
    ERScene scene;
    QVERIFY(scene.loadFromJson(QJsonObject{{"entities", QJsonArray{QJsonObject{{"id", "k"}, {"title", "Keep"}}}}}));
    QString error;
    QVERIFY(!importMermaidIntoScene(&scene, QStringLiteral("/nonexistent/x.mmd"), &error));
    QCOMPARE(error, QStringLiteral("Could not open the Mermaid file."));
    QCOMPARE(scene.toJson().value("entities").toArray().size(), 1);
}

void MermaidSceneTest::nullScene()
{
    QString error;
    QVERIFY(!importMermaidIntoScene(nullptr, QStringLiteral("x.mmd"), &error));
    QCOMPARE(error, QStringLiteral("No scene available."));
    error.clear();
    QVERIFY(!exportSceneToMermaidFile(nullptr, QStringLiteral("x.mmd"), &error));
    QCOMPARE(error, QStringLiteral("No scene available."));
    // A caller that wants no reason may pass a null error pointer.
    QVERIFY(!exportSceneToMermaidFile(nullptr, QStringLiteral("x.mmd"), nullptr));
    QVERIFY(sceneToMermaid(nullptr).isEmpty());
}

TESSVAR_TEST(MermaidSceneTest)
#include "MermaidSceneTest.moc"
