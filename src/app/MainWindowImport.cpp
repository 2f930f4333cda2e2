// Mermaid, draw.io and picture import and Mermaid and draw.io export: the file dialogs, the steps handed
// to the busy overlay and the notices. The converters' work runs on the worker thread and touches only
// the file and the shared state; everything that touches the scene or a widget runs on the GUI thread.
#include "app/MainWindow.h"

#include "app/BusySpinnerWidget.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"
#include "imageimport/PictureImport.h"
#include "sync/ProjectSync.h"
#include "ui/FileDialogSeam.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>

namespace {

// Every command returns at once while the overlay is busy or when the dialog gives no path, then
// builds small closures and hands them to m_spinner. A converter closure and its follow-ups hold
// the same shared_ptr, through which the result flag and the error text pass from one to the
// other. Imported JSON goes through loadImportedJson, adoptLoadedScene and showImportedDiagram in
// that order, while a picture is read straight into the scene. Both import routes run
// prepareSceneForImport before the scene is filled. Exports work on a JSON snapshot taken before
// their worker is handed over.
const QString kMermaidImportTitle = QStringLiteral("Import from Mermaid");
const QString kDrawioImportTitle = QStringLiteral("Import from draw.io");
const QString kMermaidExportTitle = QStringLiteral("Export to Mermaid");
const QString kDrawioExportTitle = QStringLiteral("Export to draw.io");

// The converter's own message wins, since it can say what went wrong. The fallback covers a
// failure that left the error empty, so that the notice still has a text.
QString orFallback(const QString& error, const QString& fallback)
{
    return error.isEmpty() ? fallback : error;
}

} // namespace

// ---- Mermaid and draw.io import ----

void MainWindow::on_actionImport_from_Mermaid_triggered()
{
    if (m_spinner->isActive())
        return;
    const QString path = askOpenFileName(this, QStringLiteral("Import ER Diagram from Mermaid"), QString(),
                                         QStringLiteral("Mermaid (*.mmd *.mermaid *.md *.txt);;Markdown (*.md);;"
                                                        "All files (*.*)"));
    if (path.isEmpty())
        return;
    // The shared_ptr keeps the state alive until the last of the three closures is gone, whether
    // or not this method has returned by then.
    auto state = std::make_shared<FileImportState>();
    // The spinner gets both follow-ups without knowing the outcome: each reads state->ok for
    // itself and returns early when the case is not its own.
    m_spinner->runInThread(mermaidImportWorker(path, state), mermaidImportFinished(state),
                           mermaidImportFailureNotice(state));
}

void MainWindow::on_actionImport_from_Drawio_triggered()
{
    if (m_spinner->isActive())
        return;
    const QString path = askOpenFileName(this, QStringLiteral("Import ER Diagram from draw.io"), QString(),
                                         QStringLiteral("draw.io (*.drawio *.xml);;XML (*.xml);;All files (*.*)"));
    if (path.isEmpty())
        return;
    auto state = std::make_shared<FileImportState>();
    m_spinner->runInThread(drawioImportWorker(path, state), drawioImportFinished(state),
                           drawioImportFailureNotice(state));
}

std::function<void()> MainWindow::mermaidImportWorker(const QString& path, std::shared_ptr<FileImportState> state)
{
    // Path and state are captured by value and the window is not captured at all, so the worker
    // has no way to reach a widget or the scene.
    return [path, state] {
        state->json = mermaidFileToDiagramJson(path, &state->error);
        // An empty object is the sign of failure here: it leaves ok false, which stops the
        // finishing step and lets the failure notice speak.
        state->ok = !state->json.isEmpty();
    };
}

std::function<void()> MainWindow::drawioImportWorker(const QString& path, std::shared_ptr<FileImportState> state)
{
    return [path, state] {
        state->json = drawioFileToDiagramJson(path, &state->error);
        state->ok = !state->json.isEmpty();
    };
}

std::function<void()> MainWindow::mermaidImportFinished(std::shared_ptr<FileImportState> state)
{
    return [this, state] {
        // m_scene is tested when the closure runs, not when it was made, because the conversion
        // lies between the two.
        if (!state->ok || !m_scene)
            return;
        if (!loadImportedJson(state->json))
            return;
        // No name is passed on here, whereas the picture import hands over the base name of its
        // file.
        adoptLoadedScene(QString());
        showImportedDiagram();
    };
}

std::function<void()> MainWindow::drawioImportFinished(std::shared_ptr<FileImportState> state)
{
    // The two imports differ only in the converter and the texts.
    return mermaidImportFinished(std::move(state));
}

std::function<void()> MainWindow::mermaidImportFailureNotice(std::shared_ptr<FileImportState> state)
{
    return [this, state] {
        if (state->ok)
            return;
        // The last argument, false, selects the warning icon instead of the critical one.
        showImportNotice(kMermaidImportTitle,
                         orFallback(state->error,
                                    QStringLiteral("Could not interpret a Mermaid erDiagram in the selected file.\n"
                                                   "The file must contain an erDiagram with entities and optional "
                                                   "attributes and relationships.")),
                         false);
    };
}

std::function<void()> MainWindow::drawioImportFailureNotice(std::shared_ptr<FileImportState> state)
{
    return [this, state] {
        if (state->ok)
            return;
        showImportNotice(kDrawioImportTitle,
                         orFallback(state->error,
                                    QStringLiteral("Could not interpret a draw.io Entity-Relationship diagram in the "
                                                   "selected file.\nThe file must contain table entities and "
                                                   "optional Crow's Foot relationships.")),
                         false);
    };
}

// ---- Mermaid and draw.io export ----

void MainWindow::on_actionExport_to_Mermaid_triggered()
{
    if (m_spinner->isActive())
        return;
    const QString path = askSaveFileName(this, QStringLiteral("Export ER Diagram to Mermaid"), QString(),
                                         QStringLiteral("Mermaid (*.mmd *.mermaid);;Markdown (*.md);;Text (*.txt);;"
                                                        "All files (*.*)"));
    if (path.isEmpty())
        return;
    // The snapshot is taken here on the GUI thread because toJson reads the scene, which the
    // worker must not touch. Later edits to the diagram do not reach it. Without a scene an empty
    // object goes to the exporter, whose result then decides whether a notice appears.
    auto json = std::make_shared<const QJsonObject>(m_scene ? m_scene->toJson() : QJsonObject());
    auto state = std::make_shared<FileExportState>();
    // The finishing step is left empty: a successful export changes nothing in the window and
    // shows no message.
    m_spinner->runInThread(mermaidExportWorker(json, path, state), {}, mermaidExportFailureNotice(state));
}

void MainWindow::on_actionExport_to_Drawio_triggered()
{
    if (m_spinner->isActive())
        return;
    const QString path = askSaveFileName(this, QStringLiteral("Export ER Diagram to draw.io"), QString(),
                                         QStringLiteral("draw.io (*.drawio);;XML (*.xml);;All files (*.*)"));
    if (path.isEmpty())
        return;
    auto json = std::make_shared<const QJsonObject>(m_scene ? m_scene->toJson() : QJsonObject());
    auto state = std::make_shared<FileExportState>();
    m_spinner->runInThread(drawioExportWorker(json, path, state), {}, drawioExportFailureNotice(state));
}

std::function<void()> MainWindow::mermaidExportWorker(std::shared_ptr<const QJsonObject> json, const QString& path,
                                                      std::shared_ptr<FileExportState> state)
{
    // Copying this closure copies only the pointer to the JSON, not the diagram. The address of
    // state->error stays valid during the call because the closure itself holds the state.
    return [json, path, state] { state->ok = exportDiagramJsonToMermaidFile(*json, path, &state->error); };
}

std::function<void()> MainWindow::drawioExportWorker(std::shared_ptr<const QJsonObject> json, const QString& path,
                                                     std::shared_ptr<FileExportState> state)
{
    return [json, path, state] { state->ok = exportDiagramJsonToDrawioFile(*json, path, &state->error); };
}

std::function<void()> MainWindow::mermaidExportFailureNotice(std::shared_ptr<FileExportState> state)
{
    return [this, state] {
        if (state->ok)
            return;
        showImportNotice(
            kMermaidExportTitle,
            orFallback(state->error, QStringLiteral("Could not generate a Mermaid erDiagram from the current diagram.")),
            false);
    };
}

std::function<void()> MainWindow::drawioExportFailureNotice(std::shared_ptr<FileExportState> state)
{
    return [this, state] {
        if (state->ok)
            return;
        showImportNotice(kDrawioExportTitle,
                         orFallback(state->error, QStringLiteral("Could not generate a draw.io Entity-Relationship "
                                                                 "diagram from the current diagram.")),
                         false);
    };
}

// ---- Picture import ----

void MainWindow::on_actionImport_from_Image_triggered()
{
    if (m_spinner->isActive())
        return;
    const QString path = askOpenFileName(this, QStringLiteral("Import ER Diagram from Image"), QString(),
                                         QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.svg);;PNG (*.png);;"
                                                        "JPEG (*.jpg *.jpeg);;BMP (*.bmp);;SVG (*.svg)"));
    if (path.isEmpty())
        return;
    // The flag starts as false, so a task that ends without setting it counts as failed.
    auto ok = std::make_shared<bool>(false);
    // The importer fills the scene directly, so this goes through runDeferred and not through
    // runInThread like the converters. Only the flag reaches the notice; the importer's error text
    // goes to the log.
    m_spinner->runDeferred(imageImportTask(path, ok), imageImportFailureNotice(ok));
}

std::function<void()> MainWindow::imageImportTask(const QString& path, std::shared_ptr<bool> ok)
{
    return [this, path, ok] { *ok = importImageFile(path); };
}

std::function<void()> MainWindow::imageImportFailureNotice(std::shared_ptr<bool> ok)
{
    return [this, ok] {
        if (*ok)
            return;
        showImportNotice(QStringLiteral("Import from Image"),
                         QStringLiteral("Could not interpret an ER diagram in the selected image.\nThe file must "
                                        "contain rectangular entities, optionally with attributes, and lines "
                                        "connecting them."),
                         false);
    };
}

bool MainWindow::importImageFile(const QString& path)
{
    if (!m_scene || path.isEmpty())
        return false;
    // This happens before the outcome is known, so the selection and a chosen relationship source
    // are gone even when the import then fails.
    prepareSceneForImport();
    QString error;
    bool ok = false;
    {
        // The inner block ends this guard right after the import, so it no longer holds when
        // adoptLoadedScene runs.
        const ProjectSync::Quiet guard(*m_sync);
        ok = importImageIntoScene(m_scene, path, &error);
    }
    if (!ok) {
        qWarning().noquote() << "Image import failed:" << error;
        return false;
    }
    // completeBaseName cuts at the last dot only: "shop.v2.png" gives "shop.v2".
    adoptLoadedScene(QFileInfo(path).completeBaseName());
    showImportedDiagram();
    return true;
}

// ---- Shared steps ----

void MainWindow::prepareSceneForImport()
{
    // The load deletes every item: nothing may keep pointing at one (the current entity, the panel's
    // table, a chosen relationship source with its band).
    const ProjectSync::Quiet guard(*m_sync);
    // These three steps must come before the load, while the items they let go of still exist.
    releaseSceneSelection();
    removeRelationshipRubberBand();
    forgetRelationshipSource(false);
}

bool MainWindow::loadImportedJson(const QJsonObject& json)
{
    if (!m_scene)
        return false;
    // The guard inside prepareSceneForImport ends when that method returns, so the load needs the
    // second one taken below.
    prepareSceneForImport();
    const ProjectSync::Quiet guard(*m_sync);
    return m_scene->loadFromJson(json);
}

void MainWindow::showImportedDiagram()
{
    // The path is cleared in the scene and in the status bar together, so that both agree that the
    // diagram has no file of its own. The label then reads "No file".
    m_scene->setFilePath(QString());
    setFilePathDisplay(QString());
    const QRectF items = m_scene->itemsBoundingRect();
    // isNull is true when width and height are both zero, as in a scene without items. The scene
    // rectangle and the zoom then stay as they were.
    if (items.isNull())
        return;
    // The margin is 100 units on each side: items covering 400 by 300 from (0, 0) give a rectangle
    // of 600 by 500 from (-100, -100).
    const QRectF rect = items.adjusted(-100, -100, 100, 100);
    m_scene->setSceneRect(rect);
    // Through the view, so that its zoom factor and the status bar follow the fit.
    ui->view->fitRect(rect);
}

// The export failure notices come through here too, not just the imports.
void MainWindow::showImportNotice(const QString& title, const QString& text, bool critical)
{
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // Converter, importer and script texts are outside text: never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    // The box lives on the stack, so runModal must not return before the box is finished with.
    runModal(box);
}
