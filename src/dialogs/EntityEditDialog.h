#pragma once

#include <QDialog>

namespace Ui {
class EntityEditDialog;
}

// Names the entity being edited and offers OK and Cancel; it changes nothing in the entity or the model.
class EntityEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit EntityEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EntityEditDialog() override;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::EntityEditDialog* ui;
};
