#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Collects what a schema import needs: the Python interpreter, the inspection script, the source
// dialect and either the connection settings of a database or a folder of CSV files. Validates nothing:
// a wrong value shows up as a failure of the importer. Built in code, without a form file.
class DbImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit DbImportDialog(QWidget* parent = nullptr);

    // Trimmed texts of the two path fields.
    QString pythonExecutable() const;
    QString scriptPath() const;
    // The script's arguments after its path. The password is not among them: it goes to the script
    // through its environment (password()).
    QStringList scriptArguments() const;
    // Exactly as typed, blanks kept.
    QString password() const;

private slots:
    void onDialectChanged(int index);
    void browsePython();
    void browseScript();
    void browseCsvDir();

private:
    void buildUi();
    void connectSignals();

    QLineEdit* m_pythonEdit = nullptr;
    QLineEdit* m_scriptEdit = nullptr;
    QComboBox* m_dialectCombo = nullptr;
    QGroupBox* m_connectionGroup = nullptr;
    QLineEdit* m_hostEdit = nullptr;
    QSpinBox* m_portSpin = nullptr;
    QLabel* m_dbLabel = nullptr;
    QLineEdit* m_dbEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_schemaEdit = nullptr;
    QGroupBox* m_csvGroup = nullptr;
    QLineEdit* m_csvDirEdit = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
