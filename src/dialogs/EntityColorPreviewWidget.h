#pragma once

#include "diagram/style/EntityColorScheme.h"

#include <QWidget>

// The painted sample entity of the single-theme entity colour dialog: a 20-pixel grid with the sample
// "customer" over it once the widget is large enough to hold it.
class EntityColorPreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit EntityColorPreviewWidget(QWidget* parent = nullptr);
    ~EntityColorPreviewWidget() override;

    void setScheme(const EntityColorScheme& scheme);
    EntityColorScheme scheme() const { return m_scheme; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EntityColorScheme m_scheme;
};
