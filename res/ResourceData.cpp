/*
 * Returns a fixed path whose leading colon selects Qt's embedded resources.
 */
#include "res/ResourceData.h"

QString BuiltinResourceRoot()
{
    return QStringLiteral(":/res");
}
