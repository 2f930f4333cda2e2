#pragma once

#include "imageimport/RecognitionResult.h"

#include <QJsonObject>
#include <QRectF>
#include <QSize>
#include <QString>

class ERScene;

// The picture import: a bitmap or an SVG file becomes a diagram with titled entities and relationship
// edges running from the referenced to the referencing table. The recognition (recognizeDiagramImage,
// imageToDiagramJson) touches no widget and no scene and runs on a worker thread as well; filling a
// scene (importImageIntoScene, importRecognitionIntoScene) belongs to the GUI thread.

// Reads the picture into a result: boxes with titles and at least one column, links oriented parent →
// child. Never fails as a whole; a reason goes to *error (may be null) when something could not be read.
// Only the chosen file is read: an SVG is rendered from its bytes without its references to other files.
// An SVG file past kMaxInflatedBytes, plain or unpacked, whose XML expands past its budget, or whose
// embedded pictures declare more pixels than a rendering holds (SvgEmbeddedPictures.h) gives an empty
// result and "The SVG picture is too large to import.".
RecognitionResult recognizeDiagramImage(const QString& path, QString* error);
// The reason of a picture refused for its size.
inline constexpr char kSvgPictureTooLarge[] = "The SVG picture is too large to import.";
// Recognises the picture, loads it into the scene and creates its edges; false with a reason when no
// entity was recognised or the scene is null.
bool importImageIntoScene(ERScene* scene, const QString& path, QString* error);
// The second half of importImageIntoScene: loads a recognised result into the scene and creates its
// edges with the foreign-key guess, One at the parent and Many at the child.
bool importRecognitionIntoScene(ERScene* scene, const RecognitionResult& result, QString* error);
// recognizeDiagramImage and recognitionToDiagramJson; an empty object when no box was recognised.
QJsonObject imageToDiagramJson(const QString& path, QString* error);

// The completion steps: default titles, the default key column with createFKs, and the orientation of
// every link from the referenced (parent) box to the referencing (child) box. The result's titlesRead
// and boxesWithColumnsRead count what the picture gave before the defaults.
void completeRecognition(RecognitionResult& result);
void orientLinks(RecognitionResult& result);

// How an SVG is rendered for the text readers: the rendering's pixel size and the frame it shows, from
// the renderer's default size and view box. At most 32 megapixels and 16,384 pixels on either side.
struct SvgRenderingPlan {
    QSize pixels;
    QRectF frame;
    double scale = 0.0;
};
SvgRenderingPlan planSvgRendering(QSize defaultSize, const QRectF& viewBox);
