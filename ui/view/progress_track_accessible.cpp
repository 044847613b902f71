/*
 * Presents a ProgressTrack to assistive technology as a progress bar with a value. Once the
 * factory is installed, Qt calls it for an object that needs an interface, and the value is read
 * from the widget on each query.
 */
#include "view/progress_track_accessible.h"

#include "view/progress_track.h"

#include <cmath>

namespace quillmere::ui {

namespace {

QAccessibleInterface* trackFactory(const QString& /*className*/, QObject* object)
{
    if (auto* track = qobject_cast<ProgressTrack*>(object)) {
        return new ProgressTrackAccessible(track);
    }
    // A null result leaves other objects to the remaining factories.
    return nullptr;
}

} // namespace

ProgressTrackAccessible::ProgressTrackAccessible(ProgressTrack* track)
    //: The status bar's progress bar, named for screen readers.
    : QAccessibleWidget(track, QAccessible::ProgressBar, ProgressTrack::tr("Progress"))
{
}

void ProgressTrackAccessible::installFactory()
{
    // A function-local static is initialised once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(trackFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void* ProgressTrackAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface) {
        // The cast must come before the conversion to void*, as the value interface is a separate
        // base at its own address.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QVariant ProgressTrackAccessible::currentValue() const
{
    return static_cast<int>(std::lround(track()->fraction() * 100.0));
}

ProgressTrack* ProgressTrackAccessible::track() const
{
    return static_cast<ProgressTrack*>(widget());
}

} // namespace quillmere::ui
