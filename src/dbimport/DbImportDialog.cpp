/*
 * Builds a dialog for the settings of a schema import and turns them into the arguments of a
 * Python script. The constructor makes the widgets, connects them and then applies the first
 * dialect; each step needs the one before. The dialect's item data, not its visible text, decides
 * which group is shown and which arguments are produced. The browse handlers only fill line edits,
 * and the getters read the widgets at each call, so the widgets hold the one copy of the settings.
 */
#include "dbimport/DbImportDialog.h"

#include "ui/FileDialogSeam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Returns the button unconnected. Its object name is the link to connectSignals(), which looks it
// up by that name, so the two spellings must agree.
QPushButton* browseButton(const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedWidth(30);
    return button;
}

// The row is made without a parent; the form layout takes ownership when it is added with
// addRow(). The edit and the button already belong to their group box.
QHBoxLayout* fieldWithButton(QLineEdit* edit, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

} // namespace

DbImportDialog::DbImportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Import Schema from Database"));
    setMinimumWidth(480);
    buildUi();
    connectSignals();
    // buildUi() chose the index before the signal was connected, so the slot has not run yet.
    // Without this call both the connection group and the CSV group would show at first.
    onDialectChanged(m_dialectCombo->currentIndex());
}

void DbImportDialog::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* pythonGroup = new QGroupBox(QStringLiteral("Python environment"), this);
    auto* pythonForm = new QFormLayout(pythonGroup);
    m_pythonEdit = new QLineEdit(QStringLiteral("python"), pythonGroup);
    // The default script lies in a tools folder beside the program: for a program in /opt/app it
    // is /opt/app/tools/schema_inspector.py.
    m_scriptEdit = new QLineEdit(
        QCoreApplication::applicationDirPath() + QStringLiteral("/tools/schema_inspector.py"), pythonGroup);
    pythonForm->addRow(QStringLiteral("Python executable:"),
                       fieldWithButton(m_pythonEdit, browseButton("browsePython", pythonGroup)));
    pythonForm->addRow(QStringLiteral("Script (schema_inspector.py):"),
                       fieldWithButton(m_scriptEdit, browseButton("browseScript", pythonGroup)));
    layout->addWidget(pythonGroup);

    auto* sourceGroup = new QGroupBox(QStringLiteral("Source"), this);
    auto* sourceForm = new QFormLayout(sourceGroup);
    m_dialectCombo = new QComboBox(sourceGroup);
    // The second string is the item data. It goes to the script after --dialect and is compared in
    // scriptArguments() and onDialectChanged(), so a change here must be made there too.
    m_dialectCombo->addItem(QStringLiteral("PostgreSQL"), QStringLiteral("postgresql"));
    m_dialectCombo->addItem(QStringLiteral("Oracle"), QStringLiteral("oracle"));
    m_dialectCombo->addItem(QStringLiteral("CSV files"), QStringLiteral("csv"));
    m_dialectCombo->setCurrentIndex(0);
    sourceForm->addRow(QStringLiteral("Dialect:"), m_dialectCombo);
    layout->addWidget(sourceGroup);

    m_connectionGroup = new QGroupBox(QStringLiteral("Connection"), this);
    auto* connectionForm = new QFormLayout(m_connectionGroup);
    m_hostEdit = new QLineEdit(QStringLiteral("localhost"), m_connectionGroup);
    m_portSpin = new QSpinBox(m_connectionGroup);
    m_portSpin->setRange(1, 65535);
    m_portSpin->setValue(5432);
    // Kept as a member because onDialectChanged() renames it: the same field holds a database name
    // for PostgreSQL and a DSN for Oracle.
    m_dbLabel = new QLabel(QStringLiteral("Database name:"), m_connectionGroup);
    m_dbEdit = new QLineEdit(m_connectionGroup);
    m_userEdit = new QLineEdit(m_connectionGroup);
    m_passwordEdit = new QLineEdit(m_connectionGroup);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_schemaEdit = new QLineEdit(QStringLiteral("public"), m_connectionGroup);
    connectionForm->addRow(QStringLiteral("Host:"), m_hostEdit);
    connectionForm->addRow(QStringLiteral("Port:"), m_portSpin);
    connectionForm->addRow(m_dbLabel, m_dbEdit);
    connectionForm->addRow(QStringLiteral("User:"), m_userEdit);
    connectionForm->addRow(QStringLiteral("Password:"), m_passwordEdit);
    connectionForm->addRow(QStringLiteral("Schema:"), m_schemaEdit);
    layout->addWidget(m_connectionGroup);

    m_csvGroup = new QGroupBox(QStringLiteral("CSV directory"), this);
    auto* csvRow = new QHBoxLayout(m_csvGroup);
    m_csvDirEdit = new QLineEdit(m_csvGroup);
    csvRow->addWidget(m_csvDirEdit);
    csvRow->addWidget(browseButton("browseCsv", m_csvGroup));
    layout->addWidget(m_csvGroup);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the caption changes. The button keeps its accept role, so a click still makes the box
    // emit accepted.
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(m_buttonBox);
}

// Must run after buildUi(). findChild() searches the nested group boxes as well; a name that
// matches no button gives null, and that connection is skipped without a message.
void DbImportDialog::connectSignals()
{
    connect(m_dialectCombo, &QComboBox::currentIndexChanged, this, &DbImportDialog::onDialectChanged);
    if (auto* button = findChild<QPushButton*>(QStringLiteral("browsePython")))
        connect(button, &QAbstractButton::clicked, this, &DbImportDialog::browsePython);
    if (auto* button = findChild<QPushButton*>(QStringLiteral("browseScript")))
        connect(button, &QAbstractButton::clicked, this, &DbImportDialog::browseScript);
    if (auto* button = findChild<QPushButton*>(QStringLiteral("browseCsv")))
        connect(button, &QAbstractButton::clicked, this, &DbImportDialog::browseCsvDir);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString DbImportDialog::pythonExecutable() const
{
    return m_pythonEdit->text().trimmed();
}

QString DbImportDialog::scriptPath() const
{
    return m_scriptEdit->text().trimmed();
}

QString DbImportDialog::password() const
{
    return m_passwordEdit->text();
}

// Every option and every value is its own list element, so a folder with blanks needs no quoting.
// With the defaults, user "app" and database "shop" the result is --dialect postgresql --host
// localhost --port 5432 --user app --schema public --dbname shop.
QStringList DbImportDialog::scriptArguments() const
{
    const QString dialect = m_dialectCombo->currentData().toString();
    // Returns early so that whatever the hidden connection fields still contain stays out of the
    // command line.
    if (dialect == QLatin1String("csv"))
        return {QStringLiteral("--dialect"), dialect, QStringLiteral("--csv-dir"),
                m_csvDirEdit->text().trimmed()};
    // Both databases get the same twelve elements and differ only in the name of the last option.
    // An empty field is still passed, as an empty value, which keeps options and values paired.
    return {QStringLiteral("--dialect"),
            dialect,
            QStringLiteral("--host"),
            m_hostEdit->text().trimmed(),
            QStringLiteral("--port"),
            QString::number(m_portSpin->value()),
            QStringLiteral("--user"),
            m_userEdit->text().trimmed(),
            QStringLiteral("--schema"),
            m_schemaEdit->text().trimmed(),
            dialect == QLatin1String("postgresql") ? QStringLiteral("--dbname") : QStringLiteral("--dsn"),
            m_dbEdit->text().trimmed()};
}

// Switching to a database dialect resets the port to that dialect's default, even if the user
// typed another. The texts of the line edits stay; only their placeholders change. An index of -1
// has no item data, so the dialect is empty and both groups are hidden.
void DbImportDialog::onDialectChanged(int index)
{
    const QString dialect = m_dialectCombo->itemData(index).toString();
    const bool database = dialect == QLatin1String("postgresql") || dialect == QLatin1String("oracle");
    m_connectionGroup->setVisible(database);
    m_csvGroup->setVisible(dialect == QLatin1String("csv"));
    if (dialect == QLatin1String("postgresql")) {
        m_portSpin->setValue(5432);
        m_dbLabel->setText(QStringLiteral("Database name:"));
        m_dbEdit->setPlaceholderText(QStringLiteral("mydb"));
        m_schemaEdit->setPlaceholderText(QStringLiteral("public"));
    } else if (dialect == QLatin1String("oracle")) {
        m_portSpin->setValue(1521);
        m_dbLabel->setText(QStringLiteral("DSN (host:port/service):"));
        m_dbEdit->setPlaceholderText(QStringLiteral("localhost:1521/ORCL"));
        m_schemaEdit->setPlaceholderText(QStringLiteral("SCOTT"));
    }
    // The two groups differ in height, so the dialog is fitted again to what is now visible.
    adjustSize();
}

void DbImportDialog::browsePython()
{
    const QString path = askOpenFileName(this, QStringLiteral("Select Python executable"), QString(),
                                         QStringLiteral("Executables (*.exe);;All files (*)"));
    // An empty path leaves the field as it was.
    if (!path.isEmpty())
        m_pythonEdit->setText(path);
}

void DbImportDialog::browseScript()
{
    const QString path = askOpenFileName(this, QStringLiteral("Select schema_inspector.py"), QString(),
                                         QStringLiteral("Python scripts (*.py);;All files (*)"));
    if (!path.isEmpty())
        m_scriptEdit->setText(path);
}

void DbImportDialog::browseCsvDir()
{
    // The search starts from the folder now in the field, unlike the two file dialogs, which get
    // no start folder.
    const QString path =
        askExistingDirectory(this, QStringLiteral("Select CSV directory"), m_csvDirEdit->text());
    if (!path.isEmpty())
        m_csvDirEdit->setText(path);
}
