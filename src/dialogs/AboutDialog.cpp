/*
 * Builds the about card: a frameless, translucent dialog with styled frames, drop shadows on the
 * card and two labels, and a text box filled line by line. All of it happens in the constructor.
 */
#include "dialogs/AboutDialog.h"

#include "ui_AboutDialog.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>

namespace {

// The widget an effect is set on takes it over, so each widget needs one of its own.
QGraphicsDropShadowEffect* makeShadow(QObject* parent, qreal blur, const QColor& color, const QPointF& offset)
{
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    shadow->setBlurRadius(blur);
    shadow->setColor(color);
    shadow->setOffset(offset);
    return shadow;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing deletes the dialog, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    connect(this, &QDialog::accepted, this, &QWidget::close);

    // The translucent window paints no background of its own, so these frames have to draw theirs
    // from the style sheet.
    ui->frameChrome->setAttribute(Qt::WA_StyledBackground);
    ui->frameCentral->setAttribute(Qt::WA_StyledBackground);
    ui->frostedPane->setAttribute(Qt::WA_StyledBackground);
    ui->frostedPane->setAutoFillBackground(false);

    // The card's shadow falls into the transparent 16-pixel margin around it.
    ui->frameChrome->setGraphicsEffect(makeShadow(this, 28, QColor(0, 0, 0, 180), QPointF(0, 6)));

    ui->plainTextEditAbout->setReadOnly(true);
    // Read-only text can still show a caret; width 0 hides it.
    ui->plainTextEditAbout->setCursorWidth(0);
    // Plain literals, not translated; the rights holder is the organisation the application runs under.
    ui->plainTextEditAbout->appendPlainText(QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    // An empty string appends a blank line between the paragraphs.
    ui->plainTextEditAbout->appendPlainText(QString());
    ui->plainTextEditAbout->appendPlainText(
        QStringLiteral("tessvar is a desktop application for designing, visualizing and managing database "
                       "metadata and entity-relationship diagrams."));
    ui->plainTextEditAbout->appendPlainText(QString());
    ui->plainTextEditAbout->appendPlainText(QStringLiteral("\u00A9 ") + QStringLiteral(TESSVAR_BUILD_YEAR) +
                                            QLatin1Char(' ') + QCoreApplication::organizationName() +
                                            QStringLiteral(". All rights reserved."));
    ui->plainTextEditAbout->appendPlainText(QString());

    ui->labelTitle->setGraphicsEffect(makeShadow(this, 16, QColor(255, 255, 255, 150), QPointF(1, 1)));
    ui->labelAuthor->setGraphicsEffect(makeShadow(this, 16, QColor(255, 255, 255, 150), QPointF(1, 1)));
}

AboutDialog::~AboutDialog()
{
    // Frees only the struct of pointers; the widgets it names are children of the dialog and go
    // with it.
    delete ui;
}
