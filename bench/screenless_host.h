#pragma once
// A host for the home screen's controller with no screen behind it: every question gets one fixed
// answer, messages close at once and nothing is drawn.

#include "controller/home_page_host.h"

#include <QTimer>

#include <functional>
#include <optional>

namespace quillmere::ui {

class ScreenlessHost : public HomePageHost {
public:
    /// A host that answers every question with `answer` ("Continue" when true).
    explicit ScreenlessHost(bool answer) : m_answer(answer) {}

    void confirm(const QString&, const QString&, std::function<void(bool)> done) override { done(m_answer); }
    void alert(const QString&, const QString&, std::function<void()> closed) override
    {
        if (closed) {
            closed();
        }
    }
    void choose(const QString&, const QString&, const QStringList&, std::function<void(int)> done) override
    {
        done(-1);
    }
    bool openFolder(const QString&) override { return false; }
    void pickFolder(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        done(std::nullopt);
    }
    void afterNextFrame(std::function<void()> action) override { QTimer::singleShot(0, std::move(action)); }
    void scrollLogToEnd(int) override {}

private:
    bool m_answer;
};

} // namespace quillmere::ui
