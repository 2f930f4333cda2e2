/*
 * Sends the three kinds of file question through ask(), which calls the installed test answer if
 * there is one and opens the Qt dialog otherwise.
 */
#include "app/FileDialogSeam.h"

#include <QFileDialog>

namespace {
// The function-local static is built on first use, so it is ready whenever ask() or the setter
// runs. It starts as an empty function, which tests false.
FileDialogAnswer& testAnswer()
{
    static FileDialogAnswer answer;
    return answer;
}

QString ask(QWidget* parent, const FileDialogRequest& request)
{
    if (testAnswer())
        return testAnswer()(request);
    switch (request.kind) {
    case FileDialogKind::OpenFile:
        return QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter);
    case FileDialogKind::SaveFile:
        return QFileDialog::getSaveFileName(parent, request.caption, request.directory, request.filter);
    case FileDialogKind::ExistingDirectory:
        return QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
    }
    // Reached only by a kind outside the enum; the empty string reads as cancelled.
    return QString();
}
} // namespace

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    return ask(parent, {FileDialogKind::OpenFile, caption, directory, filter});
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    return ask(parent, {FileDialogKind::SaveFile, caption, directory, filter});
}

QString askExistingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    return ask(parent, {FileDialogKind::ExistingDirectory, caption, directory, QString()});
}

void setFileDialogAnswerForTesting(FileDialogAnswer answer)
{
    testAnswer() = std::move(answer);
}
