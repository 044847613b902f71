#pragma once
// The header's "DRY RUN MODE" badge: small semi-bold accent text on accentTint, framed by a
// 1-pixel accent line at 0.4 opacity, slightly rounded.

#include <QWidget>

namespace quillmere::ui {

class DryRunBadge : public QWidget {
    Q_OBJECT
public:
    /// The badge's words in the user's language.
    static QString shownText();

    explicit DryRunBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillmere::ui
