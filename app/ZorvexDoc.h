#pragma once

#include <QObject>

// The document of the single-document template. The program keeps no document data: the
// count and the settings belong to the application object.
class CZorvexDoc : public QObject
{
    Q_OBJECT
};
