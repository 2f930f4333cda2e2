// Project commands: New, New Model, New Diagram, Open, Save, Save As and diagram switching.
#include "app/MainWindow.h"

#include "app/BusySpinnerWidget.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/DiagramItem.h"
#include "model/FileWrite.h"
#include "model/Log.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "sync/ProjectSync.h"
#include "ui/FileDialogSeam.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <exception>
#include <memory>

namespace {

// Dialect of models created without another source for it.
const QString kConceptual = QStringLiteral("Conceptual ER");
const QString kProjectFilter = QStringLiteral("tessvar Project (*.json)");

// Grows the items' bounding rectangle by 100 on every side; null when the scene has no extent.
QRectF paddedItemsRect(const ERScene* scene)
{
    const QRectF r = scene->itemsBoundingRect();
    // Null means that width and height are both zero, so a flat line is still padded. Items
    // covering 300 by 200 at the origin give 500 by 400 at (-100, -100).
    if (r.isNull())
        return QRectF();
    return r.adjusted(-100, -100, 100, 100);
}

} // namespace

void MainWindow::on_action_Open_triggered()
{
    loadDiagram();
}

void MainWindow::on_action_Save_triggered()
{
    saveDiagram();
}

void MainWindow::on_action_Save_As_triggered()
{
    saveDiagramAs();
}

// Leaves project, model and diagram all set and named. Scene, tree and details panel are not
// touched; the callers look after those.
void MainWindow::createEmptyProject()
{
    if (project()) {
        // Deferred deletion keeps the old project alive until control is back in the event loop,
        // while the sync lets go of it at once.
        project()->deleteLater();
        m_sync->setProject(nullptr);
    }
    m_sync->setProject(new ProjectItem(this));
    project()->setName(QStringLiteral("Untitled Project"));
    m_sync->setCurrentModel(project()->addModel());
    currentModel()->setName(QStringLiteral("Model 1"));
    currentModel()->setDialect(m_dialectCombo ? m_dialectCombo->currentText() : kConceptual);
    m_sync->setCurrentDiagram(currentModel()->addDiagram());
    currentDiagram()->setName(QStringLiteral("Diagram 1"));
}

void MainWindow::adoptLoadedScene()
{
    adoptLoadedScene(QString());
}

// Builds a project around what is already on the scene. An empty name keeps "Untitled Project".
void MainWindow::adoptLoadedScene(const QString& projectName)
{
    createEmptyProject();
    if (!projectName.isEmpty())
        project()->setName(projectName);
    const QString sceneDialect = m_scene ? m_scene->dialect() : QString();
    // The scene's own dialect wins; the combo's text only fills in when the scene has none.
    currentModel()->setDialect(!sceneDialect.isEmpty()
                                   ? sceneDialect
                                   : (m_dialectCombo ? m_dialectCombo->currentText() : QString()));
    // The project must exist by now: the model is filled from the scene, and the drawing is then
    // stored in the diagram that createEmptyProject made.
    m_sync->syncModelFromScene();
    m_sync->captureCurrentDiagram();
    rebuildProjectTree();
}

// Accepts a project document or a bare diagram. Both need the scene, and both work with the sync
// suppressed; each exit after that puts back the earlier state instead of plain false, so a
// caller's own suppression survives.
bool MainWindow::loadProjectOrDiagram(const QJsonObject& root)
{
    if (!m_scene)
        return false;
    const bool previousGuard = m_sync->isSuppressed();
    m_sync->setSuppressed(true);
    releaseSceneSelection();

    if (ProjectItem::isProjectDocument(root)) {
        if (!project())
            m_sync->setProject(new ProjectItem(this));
        // Dropped before loading, so that neither points into the old content while the project
        // takes in the new.
        m_sync->setCurrentModel(nullptr);
        m_sync->setCurrentDiagram(nullptr);
        if (!project()->loadDocument(root)) {
            m_sync->setSuppressed(previousGuard);
            return false;
        }
        // The canvas always belongs to a diagram, as after New: without one, what is drawn would never
        // be captured and a save would drop it. The first model that has a diagram shows its first;
        // without any, the first model (or a new one) gets a new diagram.
        const QList<ModelItem*> models = project()->models();
        // The first model is only the fallback. With model A holding no diagram and model B
        // holding two, the loop moves on to B and its first diagram.
        m_sync->setCurrentModel(models.isEmpty() ? nullptr : models.first());
        for (ModelItem* model : models) {
            const QList<DiagramItem*> diagrams = model->diagrams();
            if (!diagrams.isEmpty()) {
                m_sync->setCurrentModel(model);
                m_sync->setCurrentDiagram(diagrams.first());
                break;
            }
        }
        if (!currentModel()) {
            const QString modelName = uniqueModelName();
            m_sync->setCurrentModel(project()->addModel());
            currentModel()->setName(modelName);
            currentModel()->setDialect(kConceptual);
        }
        if (!currentDiagram()) {
            // Taken before the diagram is added, so the new one's empty name plays no part.
            const QString diagramName = uniqueDiagramName(currentModel());
            m_sync->setCurrentDiagram(currentModel()->addDiagram());
            currentDiagram()->setName(diagramName);
        }
        // A diagram without stored data still needs the clear; otherwise the previous drawing
        // would stay and be captured into it.
        if (currentDiagram() && !currentDiagram()->sceneData().isEmpty())
            m_scene->loadFromJson(currentDiagram()->sceneData());
        else
            m_scene->clearScene();
        m_sync->setSuppressed(previousGuard);
        rebuildProjectTree();
        refreshTableDetails();
        return true;
    }

    // A bare diagram that cannot be read leaves the current project in place; only a good load
    // replaces it.
    const bool ok = m_scene->loadFromJson(root);
    m_sync->setSuppressed(previousGuard);
    if (ok)
        adoptLoadedScene();
    return ok;
}

// Runs in three steps: the worker reads and parses the file, `finished` applies the result to
// project and scene, and `after` reports a failure.
void MainWindow::loadDiagram()
{
    if (m_spinner->isActive())
        return;
    const QString path = askOpenFileName(this, QStringLiteral("Open Project"), QString(), kProjectFilter);
    if (path.isEmpty())
        return;

    // Shared pointers, because this function has returned by the time the later steps run, and all
    // three must see the same values.
    auto root = std::make_shared<QJsonObject>();
    auto ok = std::make_shared<bool>(false);
    auto reason = std::make_shared<QString>();

    // Captures no window pointer: the worker only reads the file and leaves widgets and project
    // objects to `finished`.
    auto worker = [path, root, ok, reason] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Cannot open file:" << path;
            *reason = QStringLiteral("The file could not be opened: %1").arg(file.errorString());
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        // An empty or broken file gives a null document and a JSON array is not an object; both
        // end in the same message.
        if (!doc.isNull() && doc.isObject()) {
            *root = doc.object();
            *ok = true;
        } else {
            qWarning().noquote() << "Invalid JSON file:" << path;
            *reason = QStringLiteral("The file does not hold a JSON object.");
        }
    };

    // Runs on the GUI thread once the worker has ended; the overlay is still up.
    auto finished = [this, path, root, ok, reason] {
        if (!*ok)
            return;
        // Valid JSON can still be the wrong kind of content. Turning `ok` back to false makes
        // `after` report it.
        if (!loadProjectOrDiagram(*root)) {
            *ok = false;
            *reason = QStringLiteral("The file is neither a project nor a diagram that can be read.");
            return;
        }
        // Set only after the content was accepted, so a rejected file never becomes the target of
        // the next Save.
        m_scene->setFilePath(path);
        qCDebug(lcTessvar) << "Project loaded successfully";
        setFilePathDisplay(path);
        // The model's dialect comes before the scene's. If both are empty, the combo keeps its
        // text.
        if (currentModel() && !currentModel()->dialect().isEmpty())
            showDialectInCombo(currentModel()->dialect(), false);
        else if (!m_scene->dialect().isEmpty())
            showDialectInCombo(m_scene->dialect(), false);
        // Not the padded helper: an empty scene gives 200 by 200 around the origin here, so there
        // is still an area to show.
        const QRectF rect = m_scene->itemsBoundingRect().adjusted(-100, -100, 100, 100);
        m_scene->setSceneRect(rect);
        ui->view->fitRect(rect);
        // An opened project is shown at 100 %.
        ui->view->setZoom(1.0);
    };

    // After the overlay is down, so the message box is not under a grab.
    auto after = [this, path, ok, reason] {
        if (!*ok)
            showFailure(QStringLiteral("Open Project"),
                        QStringLiteral("Could not open %1.\n%2").arg(path, *reason));
    };

    m_spinner->runInThread(worker, finished, after);
}

// Asks for a file only when the scene has none yet; cancelling that dialog saves nothing.
void MainWindow::saveDiagram()
{
    if (m_spinner->isActive())
        return;
    QString path = m_scene ? m_scene->filePath() : QString();
    if (path.isEmpty()) {
        path = askSaveFileName(this, QStringLiteral("Save Project"), QString(), kProjectFilter);
        if (path.isEmpty())
            return;
    }
    writeProject(path);
}

// Asks even when a file is already current.
void MainWindow::saveDiagramAs()
{
    if (m_spinner->isActive())
        return;
    const QString path = askSaveFileName(this, QStringLiteral("Save Project"), QString(), kProjectFilter);
    if (path.isEmpty())
        return;
    writeProject(path);
}

// Scene and project are brought together and turned into bytes here, before the worker starts. The
// worker gets only those bytes, so it does not read objects the user could change.
void MainWindow::writeProject(const QString& path)
{
    if (!m_scene)
        return;
    // Only a dialect the combo really shows is written back: when it could not show the model's
    // dialect, its text is an older one and would overwrite the model's.
    if (m_dialectCombo && !m_dialectComboStale) {
        const QString text = m_dialectCombo->currentText();
        m_scene->setDialect(text);
        if (currentModel())
            currentModel()->setDialect(text);
    }
    // Model first, then the diagram, and both before the document is built; otherwise the latest
    // edits on the canvas would be missing from the file.
    m_sync->syncModelFromScene();
    m_sync->captureCurrentDiagram();

    QByteArray bytes;
    try {
        // Without a project the bare scene is written, a form that loadProjectOrDiagram also
        // accepts.
        const QJsonObject document = project() ? project()->toDocument() : m_scene->toJson();
        bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    } catch (const std::exception& e) {
        // Leaves before the worker exists, so the file on disk and the current path stay as they
        // are.
        qWarning() << "Exception in toJson:" << e.what();
        return;
    } catch (...) {
        qWarning() << "Unknown exception in toJson";
        return;
    }

    auto ok = std::make_shared<bool>(false);
    auto reason = std::make_shared<QString>();
    // The bytes are moved in, so the worker owns them and the document is not copied.
    auto worker = [bytes = std::move(bytes), path, ok, reason] {
        QString error;
        *ok = writeFileWhole(path, bytes, &error);
        if (!*ok) {
            qWarning().noquote() << "Cannot save file:" << error;
            *reason = error;
        }
    };
    // The chosen file becomes current only once it is written whole.
    auto finished = [this, path, ok] {
        if (!*ok)
            return;
        qCDebug(lcTessvar) << "Diagram saved successfully";
        m_scene->setFilePath(path);
        setFilePathDisplay(path);
    };
    auto after = [this, path, ok, reason] {
        if (!*ok)
            showFailure(QStringLiteral("Save Project"),
                        QStringLiteral("Could not save %1. The file on disk was not changed.\n%2").arg(path, *reason));
    };
    m_spinner->runInThread(std::move(worker), finished, after);
}

void MainWindow::on_action_New_triggered()
{
    // A New while a save still writes would make the saved file current for the empty project.
    if (m_spinner->isActive())
        return;
    auto* scene = qobject_cast<ERScene*>(ui->view->scene());
    if (!scene)
        return;
    {
        // Covers the whole reset, in which scene and project do not match for a while; it ends
        // before the details are refreshed.
        const ProjectSync::Quiet guard(*m_sync);
        releaseSceneSelection();
        scene->clearScene();
        // An empty path makes the next Save ask for a file.
        scene->setFilePath(QString());
        scene->setDialect(kConceptual);
        setFilePathDisplay(QString());
        // Must come before createEmptyProject, which gives the new model the combo's current text;
        // otherwise the old dialect would carry over.
        if (m_dialectCombo)
            m_dialectCombo->setCurrentIndex(0);
        // The combo now shows a choice of its own, so writeProject may use its text again.
        m_dialectComboStale = false;
        createEmptyProject();
        rebuildProjectTree();
    }
    refreshTableDetails();
    ui->view->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_action_New_Model_triggered()
{
    if (!m_scene)
        return;
    if (project()) {
        // Stores the drawing of the diagram being left, since the scene is cleared below.
        m_sync->captureCurrentDiagram();
    } else {
        m_sync->setProject(new ProjectItem(this));
        project()->setName(QStringLiteral("Untitled Project"));
    }
    // Named before it is added, so that its own empty name does not count.
    const QString modelName = uniqueModelName();
    ModelItem* model = project()->addModel();
    model->setName(modelName);
    model->setDialect(kConceptual);
    DiagramItem* diagram = model->addDiagram();
    diagram->setName(uniqueDiagramName(model));
    {
        const ProjectSync::Quiet guard(*m_sync);
        releaseSceneSelection();
        m_scene->clearScene();
        m_scene->setDialect(kConceptual);
        // The cleared scene is stored as the diagram's starting data. It follows setDialect so
        // that the data is taken with the new dialect in place.
        diagram->setSceneData(m_scene->toJson());
        m_sync->setCurrentModel(model);
        m_sync->setCurrentDiagram(diagram);
        // Quiet, because model and scene already have this dialect and no change needs reporting.
        showDialectInCombo(kConceptual, true);
        rebuildProjectTree();
    }
    refreshTableDetails();
    ui->view->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_action_New_Diagram_triggered()
{
    if (!m_scene)
        return;
    if (!project()) {
        createEmptyProject();
    } else if (!currentModel()) {
        // A project without a current model falls back on its first one, or gets a new one. Only a
        // blank name is filled in, so an existing model keeps its own.
        const QList<ModelItem*> models = project()->models();
        m_sync->setCurrentModel(models.isEmpty() ? project()->addModel() : models.first());
        if (currentModel()->name().isEmpty())
            currentModel()->setName(QStringLiteral("Model 1"));
    }
    // Must precede both the clear and the switch of the current diagram, or the drawing would be
    // lost or stored under the wrong diagram.
    m_sync->captureCurrentDiagram();
    const QString name = uniqueDiagramName(currentModel());
    DiagramItem* diagram = currentModel()->addDiagram();
    diagram->setName(name);
    {
        const ProjectSync::Quiet guard(*m_sync);
        releaseSceneSelection();
        m_scene->clearScene();
        // The dialect is left alone here, unlike in New Model, because the diagram joins an
        // existing model.
        diagram->setSceneData(m_scene->toJson());
        m_sync->setCurrentDiagram(diagram);
        rebuildProjectTree();
    }
    refreshTableDetails();
    ui->view->setFocus(Qt::OtherFocusReason);
}

// Switches the canvas to a diagram of the project. Returns false only without a diagram or a
// scene, and then nothing has changed.
bool MainWindow::loadDiagramItem(DiagramItem* diagram)
{
    if (!diagram || !m_scene)
        return false;
    // Reloading the diagram already shown skips the capture, so the canvas goes back to its stored
    // data.
    if (currentDiagram() && currentDiagram() != diagram)
        m_sync->captureCurrentDiagram();
    m_sync->setSuppressed(true);
    releaseSceneSelection();
    m_sync->setCurrentDiagram(diagram);
    // A diagram without a model id leaves the current model as it is.
    if (project() && !diagram->modelId().isEmpty())
        m_sync->setCurrentModel(project()->model(diagram->modelId()));
    if (!diagram->sceneData().isEmpty())
        m_scene->loadFromJson(diagram->sceneData());
    else
        m_scene->clearScene();
    // Comes after the load, so that the model's dialect overrides whatever the stored scene data
    // brought along.
    if (currentModel() && !currentModel()->dialect().isEmpty()) {
        m_scene->setDialect(currentModel()->dialect());
        showDialectInCombo(currentModel()->dialect(), true);
    }
    const QRectF rect = paddedItemsRect(m_scene);
    // An empty diagram keeps the previous scene rectangle and zoom.
    if (!rect.isNull()) {
        m_scene->setSceneRect(rect);
        // Through the view's own fit, so that its zoom factor and the status bar follow.
        ui->view->fitRect(rect);
    }
    m_sync->setSuppressed(false);
    // The tree keeps its structure on a switch, so moving the markers is enough and no rebuild is
    // needed.
    updateTreeCurrentMarkers();
    refreshNameEditors();
    refreshTableDetails();
    return true;
}

// Shows a dialect and records whether the combo could. With `quiet` the combo's signals are held
// back; without it they reach their receivers as usual.
void MainWindow::showDialectInCombo(const QString& dialect, bool quiet)
{
    if (!m_dialectCombo)
        return;
    {
        // A blocker built on null does nothing, so one line serves both cases.
        const QSignalBlocker blocker(quiet ? m_dialectCombo : nullptr);
        m_dialectCombo->setCurrentText(dialect);
    }
    // A combo that is not editable keeps its text when no entry matches. Showing "Oracle" and
    // asked for an unlisted "X", it stays on "Oracle" and the flag turns true, so writeProject
    // leaves the model's "X" alone.
    m_dialectComboStale = m_dialectCombo->currentText() != dialect;
}
