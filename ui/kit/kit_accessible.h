#pragma once
// What assistive technology sees of a KitButton: its role, its label as name, its checked and
// disabled states, and a press (and, for check-like controls, toggle) action.

#include <QAccessibleWidget>

namespace quillmere::ui {

class KitButton;

class KitAccessible : public QAccessibleWidget {
public:
    explicit KitAccessible(KitButton* button);

    /// Registers the factory that gives every KitButton this interface (once per process).
    static void installFactory();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    KitButton* button() const;
};

} // namespace quillmere::ui
