#pragma once
// Work for a worker thread whose result comes back to the GUI thread, the QtConcurrent way: a
// QFutureWatcher owned by the receiver hands the result over, so a result that arrives once the
// receiver is gone, or once its watcher was dropped, is never delivered.

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace quillmere::ui {

/// Runs `work` on `pool`, then `then(result)` on `receiver`'s thread. `work` may outlive
/// `receiver`: it must hold only copies and shared ownership, never `receiver` itself. Returns
/// the watcher, owned by `receiver`; dropTask() on it keeps the result from being delivered.
template <typename Work, typename Then>
QPointer<QObject> runThen(QThreadPool& pool, QObject& receiver, Work work, Then then)
{
    using Result = std::invoke_result_t<Work&>;
    auto* watcher = new QFutureWatcher<Result>(&receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &receiver, [watcher, then = std::move(then)]() mutable {
        watcher->deleteLater();
        then(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(&pool, std::move(work)));
    return watcher;
}

/// Drops a task started by runThen: its work runs to its end, its result goes nowhere. Safe
/// from inside the task's own delivery.
inline void dropTask(QPointer<QObject>& task)
{
    if (task) {
        task->disconnect();
        task->deleteLater();
    }
    task.clear();
}

} // namespace quillmere::ui
