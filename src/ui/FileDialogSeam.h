#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one road by which the program asks the user for a file or folder name. Tests replace the answer
// (setFileDialogAnswerForTesting) so that no test waits for a person; an empty answer means cancelled.
enum class FileDialogKind { OpenFile, SaveFile, ExistingDirectory };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString caption;
    QString directory;
    QString filter;
    // Where a save answer may name the filter the user chose (one of `filter`'s, ";;"-separated); it is
    // the first one when left alone. Null for other kinds.
    QString* selectedFilter = nullptr;
};

using FileDialogAnswer = std::function<QString(const FileDialogRequest&)>;

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
// A chosen name without a suffix gets the one of the chosen filter ("shop" under "JSON (*.json)" gives
// "shop.json"): the platform's dialog adds none, and Open's filter would hide the file.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString askExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);

// The suffix of a filter's first pattern: "Mermaid (*.mmd *.mermaid)" gives "mmd"; empty when it names
// none ("All files (*.*)", "*").
QString fileFilterSuffix(const QString& filter);
// `path` with the filter's suffix added when its file name has none.
QString withFileFilterSuffix(const QString& path, const QString& filter);

// Null restores the real dialogs.
void setFileDialogAnswerForTesting(FileDialogAnswer answer);
