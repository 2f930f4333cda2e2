/*
 * Carries out one import or export per call of run(): it asks for a path, picks the branch by
 * which converter pointer the table entry sets, and hands the steps to the busy overlay as
 * callbacks. The callbacks share one Outcome, filled by the converter and read by the loading and
 * notice steps. JSON conversions go to the worker thread, while the picture import and the drawn
 * exports need the scene and are deferred instead. The picture reader also serves
 * importImageFile(), which uses neither dialog nor overlay.
 */
#include "app/ExchangeCommands.h"

#include "app/BusySpinnerWidget.h"
#include "app/PlainNotice.h"
#include "app/ProjectFiles.h"
#include "app/SceneExport.h"
#include "diagram/scene/ERScene.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"
#include "imageimport/PictureImport.h"
#include "model/Log.h"
#include "sync/ProjectSync.h"
#include "ui/FileDialogSeam.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

#include <memory>

namespace {

// Written by the converter step, read by the later steps on the GUI thread once it returned.
struct Outcome {
    QJsonObject json;
    QString error;
    QString notice; // of a successful import
    // Starts false, so a step that returns early counts as a failure.
    bool ok = false;
};

// Fits the two-argument draw.io reader to the three-argument fileToJson pointer. The notice stays
// unwritten, so a successful draw.io import shows no box.
QJsonObject drawioFileWithoutNotice(const QString& path, QString* error, QString*)
{
    return drawioFileToDiagramJson(path, error);
}

} // namespace

const ExchangeCommands::Entry& ExchangeCommands::entry(Format format)
{
    // Rows stand in the order of Format, whose value is the index: PictureImport is 2 and selects
    // the third row. The last four fields are fileToJson, fileIntoScene, jsonToFile and
    // sceneToFile. The table is static, which lets callbacks that run later keep a reference to an
    // entry.
    static const Entry entries[] = {
        {QStringLiteral("Mermaid"), QStringLiteral("Import ER Diagram from Mermaid"),
         QStringLiteral("Mermaid (*.mmd *.mermaid *.md *.txt);;Markdown (*.md);;All files (*.*)"),
         QStringLiteral("Import from Mermaid"),
         QStringLiteral(
             "Could not interpret a Mermaid erDiagram in the selected file.\nThe file must contain an "
             "erDiagram with entities and optional attributes and relationships."),
         mermaidFileToDiagramJson, nullptr, nullptr, nullptr},
        {QStringLiteral("draw.io"), QStringLiteral("Import ER Diagram from draw.io"),
         QStringLiteral("draw.io (*.drawio *.xml);;XML (*.xml);;All files (*.*)"),
         QStringLiteral("Import from draw.io"),
         QStringLiteral(
             "Could not interpret a draw.io Entity-Relationship diagram in the selected file.\nThe file "
             "must contain table entities and optional Crow's Foot relationships."),
         drawioFileWithoutNotice, nullptr, nullptr, nullptr},
        {QStringLiteral("Image"), QStringLiteral("Import ER Diagram from Image"),
         QStringLiteral(
             "Images (*.png *.jpg *.jpeg *.bmp *.svg);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;"
             "SVG (*.svg)"),
         QStringLiteral("Import from Image"),
         QStringLiteral("Could not interpret an ER diagram in the selected image.\nThe file must contain "
                        "rectangular entities, optionally with attributes, and lines connecting them."),
         nullptr, importImageIntoScene, nullptr, nullptr},
        {QStringLiteral("Mermaid"), QStringLiteral("Export ER Diagram to Mermaid"),
         QStringLiteral("Mermaid (*.mmd *.mermaid);;Markdown (*.md);;Text (*.txt);;All files (*.*)"),
         QStringLiteral("Export to Mermaid"),
         QStringLiteral("Could not generate a Mermaid erDiagram from the current diagram."), nullptr, nullptr,
         exportDiagramJsonToMermaidFile, nullptr},
        {QStringLiteral("draw.io"), QStringLiteral("Export ER Diagram to draw.io"),
         QStringLiteral("draw.io (*.drawio);;XML (*.xml);;All files (*.*)"),
         QStringLiteral("Export to draw.io"),
         QStringLiteral("Could not generate a draw.io Entity-Relationship diagram from the current diagram."),
         nullptr, nullptr, exportDiagramJsonToDrawioFile, nullptr},
        // The drawing always says why it failed.
        {QStringLiteral("SVG"), QStringLiteral("Export Diagram to SVG"), QStringLiteral("SVG Files (*.svg)"),
         QStringLiteral("Export to SVG"), QString(), nullptr, nullptr, nullptr, exportSceneToSvg},
        {QStringLiteral("PDF"), QStringLiteral("Export Diagram to PDF"), QStringLiteral("PDF Files (*.pdf)"),
         QStringLiteral("Export to PDF"), QString(), nullptr, nullptr, nullptr, exportSceneToPdf},
    };
    return entries[format];
}

// The window owns this object as its QObject parent; the other pointers are borrowed. The scene
// sits in a QPointer because the window deletes it before its child objects, so it can read null.
ExchangeCommands::ExchangeCommands(ERScene* scene, ProjectSync* sync, ProjectFiles* files,
                                   BusySpinnerWidget* spinner, QWidget* window)
    : QObject(window), m_scene(scene), m_sync(sync), m_files(files), m_spinner(spinner), m_window(window)
{
}

void ExchangeCommands::run(Format format)
{
    if (m_spinner->isActive())
        return;
    const Entry& e = entry(format);
    // Decides between the open and the save dialog. SvgExport, for example, sets just sceneToFile,
    // so reads is false and the save dialog opens.
    const bool reads = e.fileToJson || e.fileIntoScene;
    const QString path = reads ? askOpenFileName(m_window, e.dialogTitle, QString(), e.filter)
                               : askSaveFileName(m_window, e.dialogTitle, QString(), e.filter);
    if (path.isEmpty())
        return;

    // Each callback copies the shared pointer, so the outcome lives for as long as a callback may
    // still use it.
    auto outcome = std::make_shared<Outcome>();
    // After the overlay is down, so that the box is not under its grab.
    auto notice = [this, &e, outcome] {
        if (outcome->ok) {
            if (!outcome->notice.isEmpty())
                showPlainNotice(m_window, QMessageBox::Information, e.noticeTitle, outcome->notice);
            return;
        }
        // The converter's own reason wins over the entry's general text. Both are empty when an
        // SVG or PDF export finds no scene, and then no box appears.
        const QString text = outcome->error.isEmpty() ? e.notice : outcome->error;
        if (text.isEmpty())
            return;
        showPlainNotice(m_window, QMessageBox::Warning, e.noticeTitle, text);
    };

    if (e.fileToJson) {
        auto convert = e.fileToJson;
        auto work = [convert, path, outcome] {
            outcome->json = convert(path, &outcome->error, &outcome->notice);
            // An empty object means failure here, whether or not the converter gave a reason.
            outcome->ok = !outcome->json.isEmpty();
        };
        auto load = [this, outcome] {
            if (!outcome->ok || !m_scene || !m_files->loadImportedJson(outcome->json))
                return;
            m_files->adoptLoadedScene();
            m_files->showImportedDiagram();
        };
        m_spinner->runInThread(work, load, notice);
    } else if (e.jsonToFile) {
        auto convert = e.jsonToFile;
        // The scene is turned into JSON before the worker starts, so the worker reads a constant
        // snapshot and never the live scene.
        auto json = std::make_shared<const QJsonObject>(m_scene ? m_scene->toJson() : QJsonObject());
        auto work = [convert, json, path, outcome] { outcome->ok = convert(*json, path, &outcome->error); };
        m_spinner->runInThread(work, {}, notice);
    } else if (e.fileIntoScene) {
        auto read = [this, &e, path, outcome] { outcome->ok = readIntoScene(e, path, &outcome->error); };
        m_spinner->runDeferred(read, notice);
    } else {
        auto draw = [scene = m_scene, &e, path, outcome] {
            // Without a scene there is nothing to draw and nothing to report.
            if (!scene)
                return;
            outcome->ok = e.sceneToFile(scene.data(), path, &outcome->error);
            if (outcome->ok)
                qCDebug(lcTessvar).noquote() << "Diagram exported to" << e.name << "successfully";
            else
                qWarning().noquote() << "Cannot export to" << e.name + QLatin1Char(':') << outcome->error;
        };
        m_spinner->runDeferred(draw, notice);
    }
}

bool ExchangeCommands::importImageFile(const QString& path)
{
    return readIntoScene(entry(PictureImport), path);
}

bool ExchangeCommands::readIntoScene(const Entry& e, const QString& path, QString* shown)
{
    if (!m_scene || path.isEmpty())
        return false;
    m_files->prepareSceneForImport();
    QString error;
    bool ok = false;
    {
        // The inner block ends the guard's life right after the converter call, so it no longer
        // holds when adoptLoadedScene() runs.
        const ProjectSync::Quiet guard(*m_sync);
        ok = e.fileIntoScene(m_scene, path, &error);
    }
    if (!ok) {
        // The notice explains what the picture must hold; the reader's own reason goes to the log. A
        // picture refused for its size says so: what it holds is no matter then.
        qWarning().noquote() << e.name << "import failed:" << error;
        // For any other error the caller's string stays untouched: in run() outcome->error is then
        // still empty, and the notice falls back to the entry's text.
        if (shown && error == QLatin1String(kSvgPictureTooLarge))
            *shown = error;
        return false;
    }
    // Only the last suffix is dropped from the name: "shop.v2.png" gives "shop.v2".
    m_files->adoptLoadedScene(QFileInfo(path).completeBaseName());
    m_files->showImportedDiagram();
    return true;
}
