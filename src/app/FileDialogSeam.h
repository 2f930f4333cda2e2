#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one road by which the program asks the user for a file or folder name. Tests replace the answer
// (setFileDialogAnswerForTesting) so that no test waits for a person; an empty answer means cancelled.
enum class FileDialogKind { OpenFile, SaveFile, ExistingDirectory };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString caption;
    QString directory;
    QString filter;
};

using FileDialogAnswer = std::function<QString(const FileDialogRequest&)>;

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString askExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);

// Null restores the real dialogs.
void setFileDialogAnswerForTesting(FileDialogAnswer answer);
