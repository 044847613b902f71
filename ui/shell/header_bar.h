#pragma once
// The header bar: surface fill with a 1-pixel border line along its bottom; the application
// icon, the title "Quillmere", then at the right end the dry-run badge (while the controller's
// dry-run switch is on) and the donation button.

#include <QWidget>

namespace quillmere::ui {

class BuyCoffeeButton;
class DryRunBadge;
class HomePageState;

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;
    static constexpr int iconSize = 22;
    /// Between the dry-run badge and the donation button; none while the badge is hidden.
    static constexpr int badgeGap = 8;
    static inline const QString title = QStringLiteral("Quillmere");

    /// A header following `state`, which must outlive it.
    explicit HeaderBar(const HomePageState& state, QWidget* parent = nullptr);

    /// Shows the "DRY RUN MODE" badge exactly while the controller's dry-run switch is on.
    void render();
    bool isDryRunShown() const;
    BuyCoffeeButton* buyCoffeeButton() const { return m_buyCoffee; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const HomePageState& m_state;
    DryRunBadge* m_badge;
    BuyCoffeeButton* m_buyCoffee;
};

} // namespace quillmere::ui
