// The properties panel's widget: sets up its form.
#include "details/TablePropertiesPanel.h"

#include "ui_TablePropertiesPanel.h"

TablePropertiesPanel::TablePropertiesPanel(QWidget* parent)
    : QTabWidget(parent)
    , m_ui(std::make_unique<Ui::TablePropertiesPanel>())
{
    m_ui->setupUi(this);
}

TablePropertiesPanel::~TablePropertiesPanel() = default;
