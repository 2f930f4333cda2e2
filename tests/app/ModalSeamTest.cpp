/*
 * Checks that modal dialogs are answered by an installed callback: one test goes through a main
 * window's message box, the other calls runModal directly.
 */
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "ui/ModalSeam.h"

#include <QMessageBox>

using namespace mainb_test;

// The window's modal boxes run through the one seam: a test answers them there, and nothing waits for a
// person.
class ModalSeamTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, even one a failed QCOMPARE left early, so no later test meets a lambda
    // whose captured locals are gone.
    void cleanup() { setModalAnswerForTesting(nullptr); }

    void windowBoxesReachTheAnswer()
    {
        MainWindow w;
        QStringList seen;
        setModalAnswerForTesting([&seen](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            // A dialog that is not a QMessageBox is still recorded, with nothing after the bar.
            seen << dialog.windowTitle() + QLatin1Char('|') + (box ? box->text() : QString());
            return int(QMessageBox::Ok);
        });
        MainWindowBTestAccess::showNotImplemented(w, QStringLiteral("Generate Script"));
        // Comparing the whole list also fails on a second box.
        QCOMPARE(seen,
                 QStringList{QStringLiteral("Generate Script|This functionality is not yet implemented.")});
    }

    void answerReturnsTheResult()
    {
        QDialog dialog;
        setModalAnswerForTesting([](QDialog&) { return int(QDialog::Accepted); });
        QCOMPARE(runModal(dialog), int(QDialog::Accepted));
        // A different second answer rules out a fixed result.
        setModalAnswerForTesting([](QDialog&) { return int(QDialog::Rejected); });
        QCOMPARE(runModal(dialog), int(QDialog::Rejected));
    }
};

TESSVAR_TEST(ModalSeamTest)
#include "ModalSeamTest.moc"
