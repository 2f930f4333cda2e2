#pragma once

#include <QDialog>
#include <QPointer>

class QGraphicsItem;
class QPushButton;

// What the entity and relationship edit dialogs share: modal without a help button, OK and Cancel that
// change nothing, and the run over the first view of the item's scene.
class ItemEditDialog : public QDialog {
    Q_OBJECT

protected:
    explicit ItemEditDialog(QWidget* parent);

    // OK accepts, Cancel rejects.
    void connectButtons(QPushButton* ok, QPushButton* cancel);

    // Runs a `Dialog` named `title` over the first view of the item's scene (no parent without one); the
    // result is not used.
    template <class Dialog> static void runOver(const QGraphicsItem* item, const QString& title)
    {
        // Held by a guard: the parent view may go away, and take the dialog with it, while the dialog runs
        // its own event loop.
        QPointer<Dialog> dialog = new Dialog(title, firstViewOf(item));
        dialog->exec();
        delete dialog.data();
    }

private:
    static QWidget* firstViewOf(const QGraphicsItem* item);
};
