#include "view/action_row.h"

#include "controller/home_page_state.h"
#include "kit/app_button.h"
#include "theme/icons.h"

#include <QHBoxLayout>

namespace quillmere::ui {

ActionRow::ActionRow(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_main(new AppButton(tr("Flatten Folder"), Icons::compress, AppButton::Style::primary, this))
    , m_undo(new AppButton(tr("Undo Last"), Icons::history, AppButton::Style::plain, this))
    //: The button that opens the list of every recorded run.
    , m_history(new AppButton(tr("History"), Icons::list, AppButton::Style::plain, this))
{
    m_main->setObjectName(QStringLiteral("mainAction"));
    m_undo->setObjectName(QStringLiteral("undoLast"));
    m_history->setObjectName(QStringLiteral("history"));
    m_history->setToolTip(tr("Every recorded run (Ctrl+H)"));
    m_main->setToolTip(tr("Run, or stop the run (Ctrl+Return)"));
    m_undo->setToolTip(tr("Put back the files of the last run (Ctrl+Z)"));
    m_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The main button stops the run while one is going, and starts one otherwise.
    connect(m_main, &QAbstractButton::clicked, this, [this] {
        if (m_state.running()) {
            m_state.requestCancel();
        } else {
            m_state.startFlatten();
        }
    });
    connect(m_undo, &QAbstractButton::clicked, &m_state, &HomePageState::startUndo);
    connect(m_history, &QAbstractButton::clicked, &m_state, &HomePageState::openHistory);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10 - 2 * AppButton::focusMargin);
    layout->addWidget(m_main, 1);
    layout->addWidget(m_undo);
    layout->addWidget(m_history);
    render();
}

QString ActionRow::mainLabel(const HomePageState& state)
{
    const int selected = state.selectedCount();
    const int all = state.fileCount();
    if (state.dryRun()) {
        //: The main button with the dry run on; %1 is the number of ticked files.
        return tr("Preview Simulation (%1)").arg(selected);
    }
    if (all > 0 && selected == all) {
        //: The main button with every file ticked; %1 is their number.
        return tr("Flatten All (%1)").arg(selected);
    }
    if (all > 0) {
        //: The main button with some files ticked; %1 is their number.
        return tr("Flatten Selected (%1)").arg(selected);
    }
    return tr("Flatten Folder");
}

void ActionRow::render()
{
    //: The main button while a run is under way: stops the run.
    const QString label = m_state.running() ? tr("Cancel") : mainLabel(m_state);
    if (m_main->text() != label) {
        m_main->setLabel(label);
    }
    if (m_state.running()) {
        m_main->setIcon(Icons::stop);
        m_main->setStyle(AppButton::Style::danger);
        m_main->setInteractive(m_state.cancelAvailable());
    } else {
        m_main->setIcon(m_state.dryRun() ? Icons::preview : Icons::compress);
        m_main->setStyle(AppButton::Style::primary);
        m_main->setInteractive(m_state.canStartFlatten());
    }
    m_undo->setInteractive(m_state.canUndo());
}

} // namespace quillmere::ui
