#pragma once
// What assistive technology sees of the status bar's progress track: a progress bar whose value
// is the run's percentage, announced as it changes.

#include <QAccessibleWidget>

namespace quillmere::ui {

class ProgressTrack;

class ProgressTrackAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressTrackAccessible(ProgressTrack* track);

    /// Makes every ProgressTrack report through this interface; idempotent.
    static void installFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& /*value*/) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    ProgressTrack* track() const;
};

} // namespace quillmere::ui
