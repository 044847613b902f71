#include "kit/kit_accessible.h"

#include "kit/kit_button.h"

namespace quillmere::ui {

namespace {

QAccessibleInterface* kitFactory(const QString& /*className*/, QObject* object)
{
    if (auto* button = qobject_cast<KitButton*>(object)) {
        return new KitAccessible(button);
    }
    return nullptr;
}

bool isCheckLike(QAccessible::Role role)
{
    return role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

} // namespace

KitAccessible::KitAccessible(KitButton* button) : QAccessibleWidget(button, button->accessibleRole())
{
}

void KitAccessible::installFactory()
{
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
    if (actionName == pressAction() || actionName == toggleAction()) {
        return {QStringLiteral("Space"), QStringLiteral("Return")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace quillmere::ui
