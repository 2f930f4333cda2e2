#pragma once

#include <QDialog>

namespace Ui {
class EdgeEditDialog;
}

class EdgeItem;

// Names the relationship being edited and offers OK and Cancel; it changes nothing in the edge or the model.
class EdgeEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit EdgeEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EdgeEditDialog() override;

    // Runs the dialog named after the edge's two entities, parented to the first view of the edge's scene
    // (none without one); the result is not used. Connected to the scene's request of the Edit command.
    static void runFor(EdgeItem* edge);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::EdgeEditDialog* ui;
};
