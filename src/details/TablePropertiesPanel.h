#pragma once

#include <QTabWidget>

#include <memory>

namespace Ui {
class TablePropertiesPanel;
}

// The property tabs of the selected table or view: its own form and nothing else. The main window's form
// places it below the diagram; TableDetailsController fills it and writes its edits back. It is the tab
// widget itself, not a widget around one, so the window's splitter sizes it as it sizes any tab widget.
class TablePropertiesPanel : public QTabWidget {
    Q_OBJECT

public:
    explicit TablePropertiesPanel(QWidget* parent = nullptr);
    ~TablePropertiesPanel() override;

    // The tabs' widgets by object name; never null.
    Ui::TablePropertiesPanel* form() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TablePropertiesPanel> m_ui;
};
