/*
 * Gives Qt's accessibility layer custom interfaces for three kinds of widget, through one factory
 * installed on first need. Qt calls the factory with an object; the object's type, or for a label
 * a dynamic property, picks the interface. Names are read from the widget at the time of asking,
 * so no copy has to be kept up to date.
 */
#include "view/view_accessible.h"

#include "view/elided_text.h"
#include "view/status_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace quillmere::ui {

namespace {

const char* const decorativeProperty = "quillmereDecorative";

// A line of text: static text, its name the whole text.
class ElidedTextAccessible : public QAccessibleWidget {
public:
    explicit ElidedTextAccessible(ElidedText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // An accessible name set on the widget wins; the full text is used only when that is
            // empty.
            const QString given = widget()->accessibleName();
            return given.isEmpty() ? static_cast<ElidedText*>(widget())->text() : given;
        }
        return QAccessibleWidget::text(t);
    }
};

// The status bar: named by the status it shows; its parts (count, progress) stay its children.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<StatusBar*>(widget())->statusText()->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// A glyph that only decorates: nothing to read, not shown to a reader.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::Graphic) {}
    QString text(QAccessible::Text /*t*/) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Reported invisible although the glyph is drawn on screen, so that readers pass over it.
        s.invisible = true;
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface* viewFactory(const QString& /*className*/, QObject* object)
{
    if (auto* bar = qobject_cast<StatusBar*>(object)) {
        return new StatusBarAccessible(bar);
    }
    if (auto* text = qobject_cast<ElidedText*>(object)) {
        return new ElidedTextAccessible(text);
    }
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property(decorativeProperty).toBool()) {
        return new DecorationAccessible(label);
    }
    // Null leaves the object to Qt's other factories and defaults, so an unmarked QLabel is still
    // read normally.
    return nullptr;
}

} // namespace

void installViewAccessibility()
{
    // The static's initialiser runs once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(viewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markDecorative(QLabel* label)
{
    // Installed here too, as a label may be marked before any status bar exists, and the property
    // has no effect without the factory.
    installViewAccessibility();
    label->setProperty(decorativeProperty, true);
}

} // namespace quillmere::ui
