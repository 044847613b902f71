/*
 * Gives assistive technology a view of the kit's buttons and dialogs. installFactory() registers
 * kitFactory with Qt, which calls it when an object's interface is wanted and gets a KitAccessible
 * or a DialogAccessible. Neither keeps a copy of names, states or actions: each query reads them
 * from the widget. Presses come back through doAction() and end in the button's click().
 */
#include "kit/kit_accessible.h"

#include "kit/app_dialog.h"
#include "kit/kit_button.h"

namespace quillmere::ui {

namespace {

// A dialog over the window: a modal dialog named by its title and described by its message; one
// that only reports (a single action) is an alert, which a reader speaks as it opens.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(AppDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    // Asked each time: the interface may be made before the dialog has its actions.
    QAccessible::Role role() const override
    {
        // Exactly one action makes an alert; none, or two and more, make a dialog.
        return static_cast<AppDialog*>(widget())->actions().size() == 1 ? QAccessible::AlertMessage
                                                                        : QAccessible::Dialog;
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* dialog = static_cast<AppDialog*>(widget());
        if (t == QAccessible::Name) {
            return dialog->titleText();
        }
        if (t == QAccessible::Description) {
            return dialog->message();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        return s;
    }
};

// The class name is ignored: qobject_cast also matches subclasses such as QuickLink, so a new
// KitButton subclass needs no entry here. Null lets Qt try its other factories.
QAccessibleInterface* kitFactory(const QString& /*className*/, QObject* object)
{
    if (auto* button = qobject_cast<KitButton*>(object)) {
        return new KitAccessible(button);
    }
    if (auto* dialog = qobject_cast<AppDialog*>(object)) {
        return new DialogAccessible(dialog);
    }
    return nullptr;
}

bool isCheckLike(QAccessible::Role role)
{
    return role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

} // namespace

// The role is read once, when the interface is made.
KitAccessible::KitAccessible(KitButton* button) : QAccessibleWidget(button, button->accessibleRole())
{
}

void KitAccessible::installFactory()
{
    // KitButton's constructor calls this for each button; the static's initialiser runs once, so
    // the factory is registered once.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

KitButton* KitAccessible::button() const
{
    return static_cast<KitButton*>(widget());
}

QString KitAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString explicitName = widget()->accessibleName();
        return explicitName.isEmpty() ? button()->text() : explicitName;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State KitAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const KitButton* b = button();
    // setInteractive(false) leaves the widget enabled for Qt, so the base state would not report
    // it as disabled.
    if (!b->isInteractive()) {
        s.disabled = true;
        s.focusable = false;
    }
    if (b->isCheckable()) {
        s.checkable = true;
        s.checked = b->isChecked();
    }
    s.pressed = b->isDown();
    s.hotTracked = b->isHovered();
    return s;
}

QStringList KitAccessible::actionNames() const
{
    if (!button()->isInteractive()) {
        return {};
    }
    QStringList names;
    names << (isCheckLike(role()) ? toggleAction() : pressAction());
    names << QAccessibleWidget::actionNames();
    return names;
}

void KitAccessible::doAction(const QString& actionName)
{
    // click() checks only Qt's enabled flag, so this guard is what stops a button that is not
    // interactive.
    if (!button()->isInteractive()) {
        return;
    }
    if (actionName == pressAction() || actionName == toggleAction()) {
        button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList KitAccessible::keyBindingsForAction(const QString& actionName) const
{
    // Space comes from QAbstractButton, Return from KitButton::keyPressEvent().
    if (actionName == pressAction() || actionName == toggleAction()) {
        return {QStringLiteral("Space"), QStringLiteral("Return")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace quillmere::ui
