/*
 * Makes info the lowest level enabled by default for the lcTessvar category.
 */
#include "model/Log.h"

Q_LOGGING_CATEGORY(lcTessvar, "tessvar", QtInfoMsg)
