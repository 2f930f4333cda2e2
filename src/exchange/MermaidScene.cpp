// The scene-facing ends of the Mermaid exchange: they take or load the scene's diagram JSON.
#include "exchange/MermaidScene.h"

#include "diagram/scene/ERScene.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"

#include <QJsonArray>

namespace {

void setNoScene(QString* error)
{
    if (error)
        *error = QStringLiteral("No scene available.");
}

} // namespace

bool importMermaidIntoScene(ERScene* scene, const QString& path, QString* error)
{
    // Checked before the file is read, so a null scene costs no parsing and is never dereferenced.
    if (!scene) {
        setNoScene(error);
        return false;
    }
    const QJsonObject diagram = mermaidFileToDiagramJson(path, error);
    // A missing "entities" key also reads as an empty array, so a diagram without entities stops
    // here and the scene keeps what it holds.
    if (diagram.value(QStringLiteral("entities")).toArray().isEmpty())
        return false;
    return scene->loadFromJson(diagram);
}

bool exportSceneToMermaidFile(ERScene* scene, const QString& path, QString* error)
{
    if (!scene) {
        setNoScene(error);
        return false;
    }
    // The writer checks the path and picks the layout from its suffix: "md" or "markdown" gets a
    // fenced block.
    return exportDiagramJsonToMermaidFile(scene->toJson(), path, error);
}

QString sceneToMermaid(ERScene* scene)
{
    // A scene without entities still gives the "erDiagram" line, so empty text means a null scene.
    return scene ? diagramJsonToMermaid(scene->toJson()) : QString();
}
