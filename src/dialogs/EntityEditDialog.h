#pragma once

#include <QDialog>

namespace Ui {
class EntityEditDialog;
}

class EntityItem;

// Names the entity being edited and offers OK and Cancel; it changes nothing in the entity or the model.
class EntityEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit EntityEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EntityEditDialog() override;

    // Runs the dialog for the entity, parented to the first view of its scene (none without one); the result
    // is not used. Connected to the scene's request of the Edit command.
    static void runFor(EntityItem* entity);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::EntityEditDialog* ui;
};
