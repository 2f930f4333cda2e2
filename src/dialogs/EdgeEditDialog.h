#pragma once

#include "dialogs/ItemEditDialog.h"

namespace Ui {
class EdgeEditDialog;
}

class EdgeItem;

// Names the relationship being edited and offers OK and Cancel; it changes nothing in the edge or the model.
class EdgeEditDialog : public ItemEditDialog {
    Q_OBJECT

public:
    explicit EdgeEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EdgeEditDialog() override;

    // Runs the dialog named after the edge's two entities, parented to the first view of the edge's scene
    // (none without one); the result is not used. Connected to the scene's request of the Edit command.
    static void runFor(EdgeItem* edge);

private:
    Ui::EdgeEditDialog* ui;
};
