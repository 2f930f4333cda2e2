/*
 * Joins the scene to the draw.io converters by way of diagram JSON: import turns a file into JSON
 * and loads that, while export takes the scene's JSON and hands it to the writer.
 */
#include "exchange/DrawioSceneExchange.h"

#include "diagram/scene/ERScene.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"

#include <QJsonArray>
#include <QJsonObject>

bool importDrawioIntoScene(ERScene* scene, const QString& path, QString* error)
{
    if (!scene) {
        if (error)
            *error = QStringLiteral("No scene available.");
        return false;
    }
    const QJsonObject diagram = drawioFileToDiagramJson(path, error);
    // An empty entity list means failure here; the error text is then whatever the importer left,
    // and the scene has not been touched.
    if (diagram.value(QStringLiteral("entities")).toArray().isEmpty())
        return false;
    if (!scene->loadFromJson(diagram)) {
        if (error)
            *error = QStringLiteral("Failed to load the draw.io diagram.");
        return false;
    }
    return true;
}

bool exportSceneToDrawioFile(ERScene* scene, const QString& path, QString* error)
{
    if (!scene) {
        if (error)
            *error = QStringLiteral("No scene available.");
        return false;
    }
    return exportDiagramJsonToDrawioFile(scene->toJson(), path, error);
}

QString sceneToDrawio(ERScene* scene)
{
    return scene ? diagramJsonToDrawio(scene->toJson()) : QString();
}
