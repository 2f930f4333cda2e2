/*
 * Builds a notice on the stack and runs it modally, setting plain text first because Qt's default
 * would render HTML-like text as markup.
 */
#include "app/PlainNotice.h"

#include "ui/ModalSeam.h"

void showPlainNotice(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    runModal(box);
}
