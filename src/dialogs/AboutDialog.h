#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The about card: frameless and translucent, fixed size, shown with show(); it deletes itself when closed.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    Ui::AboutDialog* ui;
};
