#pragma once
// The header bar: surface fill with a 1-pixel border line along its bottom; the application
// icon, the title "Quillmere", then at the right end the dry-run badge (when shown) and the
// donation button.

#include <QWidget>

namespace quillmere::ui {

class BuyCoffeeButton;
class DryRunBadge;

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;
    static constexpr int iconSize = 22;
    /// Between the dry-run badge and the donation button; none while the badge is hidden.
    static constexpr int badgeGap = 8;
    static inline const QString title = QStringLiteral("Quillmere");

    explicit HeaderBar(QWidget* parent = nullptr);

    /// Shows or hides the "DRY RUN MODE" badge.
    void setDryRun(bool dryRun);
    bool isDryRunShown() const;
    BuyCoffeeButton* buyCoffeeButton() const { return m_buyCoffee; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DryRunBadge* m_badge;
    BuyCoffeeButton* m_buyCoffee;
};

} // namespace quillmere::ui
