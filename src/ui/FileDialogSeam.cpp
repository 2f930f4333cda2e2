/*
 * Turns each request for a file or folder name into one description and sends it through a single
 * function, which hands it to the answer set by a test or else opens the Qt dialog. The answer is
 * shared by the whole process and stays until it is set again. A save name passes one more step,
 * which adds the filter's suffix if the name has none.
 */
#include "ui/FileDialogSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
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
    case FileDialogKind::SaveFile: {
        // The dialog adds the chosen filter's suffix itself, before it asks about replacing a file.
        QFileDialog dialog(parent, request.caption, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const auto follow = [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(fileFilterSuffix(filter));
        };
        // filterSelected comes just when the user picks a filter, so the one selected at the start
        // has to be applied by hand.
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        // On cancel the caller's selectedFilter is left untouched.
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        if (request.selectedFilter)
            *request.selectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().value(0);
    }
    case FileDialogKind::ExistingDirectory:
        return QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
    }
    return QString();
}
} // namespace

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    return ask(parent, {FileDialogKind::OpenFile, caption, directory, filter});
}

// An answer may name no filter; the first one then decides, so "shop" under "JSON (*.json);;All
// files (*.*)" becomes "shop.json". A cancelled request returns before that and gains no suffix.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    QString selected;
    const QString path = ask(parent, {FileDialogKind::SaveFile, caption, directory, filter, &selected});
    if (path.isEmpty())
        return path;
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    return withFileFilterSuffix(path, selected.isEmpty() && !filters.isEmpty() ? filters.first() : selected);
}

QString fileFilterSuffix(const QString& filter)
{
    // Takes letters, digits and underscores after the first "*." that has them: "*.tar.gz" gives
    // "tar", and "*.*" does not match.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString withFileFilterSuffix(const QString& path, const QString& filter)
{
    const QString suffix = fileFilterSuffix(filter);
    // A suffix the user typed wins, even one of another format: "shop.txt" under a JSON filter
    // stays as it is.
    if (suffix.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // "shop." has no suffix either: the dot is there already.
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

QString askExistingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    return ask(parent, {FileDialogKind::ExistingDirectory, caption, directory, QString()});
}

void setFileDialogAnswerForTesting(FileDialogAnswer answer)
{
    testAnswer() = std::move(answer);
}
