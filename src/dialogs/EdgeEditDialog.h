#pragma once

#include <QDialog>

namespace Ui {
class EdgeEditDialog;
}

// Names the relationship being edited and offers OK and Cancel; it changes nothing in the edge or the model.
class EdgeEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit EdgeEditDialog(const QString& title, QWidget* parent = nullptr);
    ~EdgeEditDialog() override;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::EdgeEditDialog* ui;
};
