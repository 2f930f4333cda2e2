#pragma once

#include <QMessageBox>

class QString;
class QWidget;

// A message box with one OK button whose text is shown as it is: file names, converter and system
// messages are outside text and never interpreted as markup. Runs through the modal seam.
void showPlainNotice(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
