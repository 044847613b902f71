/*
 * Lays out the output log's heading with its links and writes the log to a file. Clear and the
 * filter link only ask the controller to change. render() then reads the controller's log, running
 * state and filter setting again and decides which links show and what the filter link says. Save
 * runs apart from that: saveLog() asks for a path, writeLog() turns logText() into bytes and
 * writes them, and a failure comes back as text for an alert.
 */
#include "view/output_log_label_row.h"

#include "controller/home_page_state.h"
#include "kit/app_dialog.h"
#include "kit/quick_link.h"
#include "view/section_label.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QSaveFile>

namespace quillmere::ui {

OutputLogLabelRow::OutputLogLabelRow(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clear(new QuickLink(tr("Clear", "verb: empties the output log"), this))
{
    m_clear->setObjectName(QStringLiteral("clearLog"));
    m_clear->setAccessibleName(tr("Clear log"));
    m_problems = new QuickLink(
        //: Narrows the output log to its errors and warnings.
        tr("Errors only"), this);
    m_problems->setObjectName(QStringLiteral("logProblemsOnly"));
    m_save = new QuickLink(
        //: Saves the output log as a text file.
        tr("Save…"), this);
    m_save->setObjectName(QStringLiteral("saveLog"));
    connect(m_clear, &QAbstractButton::clicked, &state, &HomePageState::clearLog);
    connect(m_problems, &QAbstractButton::clicked, &state,
            [&state] { state.setLogProblemsOnly(!state.logProblemsOnly()); });
    connect(m_save, &QAbstractButton::clicked, this, &OutputLogLabelRow::saveLog);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionLabel(tr("Output Log"), this));
    layout->addStretch(1);
    layout->addWidget(m_problems);
    layout->addSpacing(8);
    layout->addWidget(m_save);
    layout->addSpacing(8);
    layout->addWidget(m_clear);
    // Hidden links drop out of the layout, so the height is pinned to that of a link and the row
    // stays put as they come and go.
    setFixedHeight(m_clear->sizeHint().height());
    render();
}

void OutputLogLabelRow::render()
{
    m_clear->setVisible(!m_state.logs().empty() && !m_state.running());
    // Stays while the filter is on even if the log is empty, or there would be no link here to
    // turn it off.
    m_problems->setVisible(!m_state.logs().empty() || m_state.logProblemsOnly());
    m_save->setVisible(!m_state.logs().empty() && !m_state.running());
    //: "All lines" shows the whole output log again; "Errors only" narrows it to errors and warnings.
    const QString label = m_state.logProblemsOnly() ? tr("All lines") : tr("Errors only");
    if (m_problems->text() != label) {
        m_problems->setLabel(label);
    }
}

QString OutputLogLabelRow::logText(const HomePageState& state)
{
    QString text;
    // Each line ends with a newline, the last one too; an empty log gives an empty text.
    for (const auto& line : state.logs()) {
        text += QString::fromUtf8(line.message());
        text += QLatin1Char('\n');
    }
    return text;
}

void OutputLogLabelRow::saveLog()
{
    const QString path =
        QFileDialog::getSaveFileName(window(), tr("Save the output log"), QStringLiteral("quillmere-log.txt"),
                                     //: File dialog filters: keep ";;" and the patterns in brackets.
                                     tr("Text files (*.txt);;All files (*)"));
    // The dialog returns an empty path when it is cancelled.
    if (path.isEmpty()) {
        return;
    }
    if (const QString failure = writeLog(m_state, path); !failure.isEmpty()) {
        //: %1 is the file's path, %2 the system's reason.
        AppDialog::alert(window(), tr("The log could not be saved to %1: %2").arg(path, failure));
    }
}

QString OutputLogLabelRow::writeLog(const HomePageState& state, const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so returning
    // early leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(logText(state).toUtf8()) < 0 || !file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace quillmere::ui
