/*
 * Runs a dialog through the answer a test has set, or through its own exec() when none is.
 */
#include "ui/ModalSeam.h"

#include <QDialog>

#include <utility>

namespace {
ModalAnswer& testAnswer()
{
    static ModalAnswer answer;
    return answer;
}
} // namespace

int runModal(QDialog& dialog)
{
    if (testAnswer())
        return testAnswer()(dialog);
    return dialog.exec();
}

void setModalAnswerForTesting(ModalAnswer answer)
{
    testAnswer() = std::move(answer);
}
