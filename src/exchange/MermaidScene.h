#pragma once

#include <QString>

class ERScene;

// The scene-facing ends of the Mermaid exchange; GUI thread only (they read or load the scene).

// Reads the Mermaid file at `path` and, when it yields entities, loads it into `scene`. False with the
// reason in `error` (may be null; written only on failure); a null scene gives "No scene available.".
bool importMermaidIntoScene(ERScene* scene, const QString& path, QString* error);
// Writes the scene as a Mermaid file; a null scene gives "No scene available.".
bool exportSceneToMermaidFile(ERScene* scene, const QString& path, QString* error);
// The scene as Mermaid text; empty for a null scene.
QString sceneToMermaid(ERScene* scene);
