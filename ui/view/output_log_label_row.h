#pragma once
// The row over the output log: "Output Log" and, at the right end while the log has lines,
// "Errors only" (or "All lines" while narrowed) and, when no run is under way, "Save…" (the log
// as a text file) and "Clear".

#include <QWidget>

namespace quillmere::ui {

class HomePageState;
class QuickLink;

class OutputLogLabelRow : public QWidget {
    Q_OBJECT
public:
    explicit OutputLogLabelRow(HomePageState& state, QWidget* parent = nullptr);

    void render();

    QuickLink* clearLink() const { return m_clear; }
    QuickLink* problemsLink() const { return m_problems; }
    QuickLink* saveLink() const { return m_save; }

    /// The whole log as text, a line each, as "Save…" writes it.
    static QString logText(const HomePageState& state);
    /// Writes logText to `path` whole or not at all; the failure's description, empty on success.
    static QString writeLog(const HomePageState& state, const QString& path);

private:
    HomePageState& m_state;
    QuickLink* m_clear;
    QuickLink* m_problems = nullptr;
    QuickLink* m_save = nullptr;

    void saveLog();
};

} // namespace quillmere::ui
