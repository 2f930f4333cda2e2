#pragma once

#include <functional>

class QDialog;

// The one road by which the program runs a modal dialog or message box. Tests may replace the run
// (setModalAnswerForTesting): the answer gets the dialog and returns its result, as exec() would.
using ModalAnswer = std::function<int(QDialog&)>;

int runModal(QDialog& dialog);

// Null restores the real modal run.
void setModalAnswerForTesting(ModalAnswer answer);
