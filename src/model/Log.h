#pragma once

#include <QLoggingCategory>

// The program's debug messages: off unless enabled, e.g. QT_LOGGING_RULES="tessvar.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTessvar)
