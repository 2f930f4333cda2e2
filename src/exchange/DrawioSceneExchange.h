#pragma once

#include <QString>

class ERScene;

// The draw.io import and export over a scene; GUI thread only, since they touch the scene.

// Loads the file's diagram into the scene; false with the import's reason, "No scene available." or
// "Failed to load the draw.io diagram.".
bool importDrawioIntoScene(ERScene* scene, const QString& path, QString* error);

// Writes the scene's diagram as a draw.io file; false with "No scene available." or the export's reason.
bool exportSceneToDrawioFile(ERScene* scene, const QString& path, QString* error);

// The draw.io document of the scene's diagram; empty for a null scene or one without entities.
QString sceneToDrawio(ERScene* scene);
