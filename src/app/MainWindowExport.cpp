// SVG and PDF export commands: the file dialog, then the drawing behind the busy overlay. A file that
// could not be written is reported in a warning box once the overlay has let go of mouse and keyboard.
#include "app/MainWindow.h"

#include "app/BusySpinnerWidget.h"
#include "app/SceneExport.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/Log.h"
#include "ui/FileDialogSeam.h"
#include "ui_MainWindow.h"

#include <QDebug>
#include <QPointer>

#include <memory>

void MainWindow::on_actionExport_to_PDF_triggered()
{
    if (m_spinner->isActive())
        return;
    auto* scene = qobject_cast<ERScene*>(ui->view->scene());
    const QString path = askSaveFileName(this, QStringLiteral("Export Diagram to PDF"), QString(),
                                         QStringLiteral("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    auto error = std::make_shared<QString>();
    m_spinner->runDeferred(pdfExportTask(scene, path, error), [this, error] {
        if (!error->isEmpty())
            showFailure(QStringLiteral("Export to PDF"), *error);
    });
}

void MainWindow::on_actionExport_to_SVG_triggered()
{
    if (m_spinner->isActive())
        return;
    auto* scene = qobject_cast<ERScene*>(ui->view->scene());
    const QString path = askSaveFileName(this, QStringLiteral("Export Diagram to SVG"), QString(),
                                         QStringLiteral("SVG Files (*.svg)"));
    if (path.isEmpty())
        return;
    auto error = std::make_shared<QString>();
    m_spinner->runDeferred(svgExportTask(scene, path, error), [this, error] {
        if (!error->isEmpty())
            showFailure(QStringLiteral("Export to SVG"), *error);
    });
}

std::function<void()> MainWindow::pdfExportTask(ERScene* scene, const QString& path,
                                                std::shared_ptr<QString> error)
{
    return [scene = QPointer<ERScene>(scene), path, error] {
        // Without a scene there is nothing to draw and nothing to report.
        if (!scene)
            return;
        if (exportSceneToPdf(scene.data(), path, error.get())) {
            qCDebug(lcTessvar) << "Diagram exported to PDF successfully";
            return;
        }
        qWarning().noquote() << "Cannot export to PDF:" << *error;
    };
}

std::function<void()> MainWindow::svgExportTask(ERScene* scene, const QString& path,
                                                std::shared_ptr<QString> error)
{
    return [scene = QPointer<ERScene>(scene), path, error] {
        if (!scene)
            return;
        if (exportSceneToSvg(scene.data(), path, error.get())) {
            qCDebug(lcTessvar) << "Diagram exported to SVG successfully";
            return;
        }
        qWarning().noquote() << "Cannot export to SVG:" << *error;
    };
}
