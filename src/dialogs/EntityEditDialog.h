#pragma once

#include "dialogs/ItemEditDialog.h"

namespace Ui {
class EntityEditDialog;
}

class EntityItem;

// Names the entity being edited and offers OK and Cancel; it changes nothing in the entity or the model.
class EntityEditDialog : public ItemEditDialog {
    Q_OBJECT

public:
    explicit EntityEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EntityEditDialog() override;

    // Runs the dialog for the entity, parented to the first view of its scene (none without one); the result
    // is not used. Connected to the scene's request of the Edit command.
    static void runFor(EntityItem* entity);

private:
    Ui::EntityEditDialog* ui;
};
