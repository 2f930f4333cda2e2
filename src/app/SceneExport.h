#pragma once

#include <QString>

class QGraphicsScene;

// The diagram as a vector drawing, in the light theme on white, without grid and without any trace of
// selection or editing; the scene, its selection and the theme are put back on every way out. The
// drawing is made in memory and written whole or not at all, so a failed export leaves an existing file
// untouched. False with a reason in `error` (may be null) when the scene is null or the file could not
// be written.
bool exportSceneToSvg(QGraphicsScene* scene, const QString& path, QString* error = nullptr);
// One A2 page at 300 dpi, 12 mm margins, landscape when the diagram is wider than tall.
bool exportSceneToPdf(QGraphicsScene* scene, const QString& path, QString* error = nullptr);
