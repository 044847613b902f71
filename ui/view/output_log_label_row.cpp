#include "view/output_log_label_row.h"

#include "controller/home_page_state.h"
#include "kit/quick_link.h"
#include "view/section_label.h"

#include <QHBoxLayout>

namespace quillmere::ui {

OutputLogLabelRow::OutputLogLabelRow(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clear(new QuickLink(
          QStringLiteral("Clear"), [&state] { state.clearLog(); }, this))
{
    m_clear->setObjectName(QStringLiteral("clearLog"));
    m_problems = new QuickLink(
        QStringLiteral("Errors only"), [&state] { state.setLogProblemsOnly(!state.logProblemsOnly()); }, this);
    m_problems->setObjectName(QStringLiteral("logProblemsOnly"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionLabel(QStringLiteral("Output Log"), this));
    layout->addStretch(1);
    layout->addWidget(m_problems);
    layout->addSpacing(8);
    layout->addWidget(m_clear);
    setFixedHeight(m_clear->sizeHint().height());
    render();
}

void OutputLogLabelRow::render()
{
    m_clear->setVisible(!m_state.logs().empty() && !m_state.running());
    m_problems->setVisible(!m_state.logs().empty() || m_state.logProblemsOnly());
    const QString label = m_state.logProblemsOnly() ? QStringLiteral("All lines") : QStringLiteral("Errors only");
    if (m_problems->text() != label) {
        m_problems->setLabel(label);
    }
}

} // namespace quillmere::ui
