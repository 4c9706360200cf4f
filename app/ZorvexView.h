#pragma once

#include <QWidget>

// The view of the single-document template: an empty form that the panels cover.
class CZorvexView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};
